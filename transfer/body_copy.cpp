/*
 * Copies a transfer's body between a socket and a file. Receiving first writes the bytes already
 * buffered with the name line, then streams the rest; sending streams the file from its current
 * position. Each direction tries the zero-copy path first when asked, and falls back to a loop
 * through a 1 MiB heap buffer that reports the running total after every chunk.
 */
#include "transfer/body_copy.h"

#include <memory>

#include "transfer/error.h"
#include "transfer/zero_copy.h"

namespace transfer {
namespace {

// Large enough that the loop's cost per byte vanishes; allocated per transfer so
// memory stays bounded by the number of running transfers.
constexpr std::size_t kChunk = 1 << 20;

void report(const ProgressFn& progress, std::uint64_t done)
{
    if (progress) progress(done);
}

}  // namespace

CopyResult receiveBody(Socket& from, File& to, std::string_view buffered, CopyMethod method, const ProgressFn& progress)
{
    CopyResult result;
    if (!buffered.empty()) {
        to.writeAll(buffered.data(), buffered.size(), result.error);
        if (result.error) return result;
        result.bytes = buffered.size();
        report(progress, result.bytes);
    }
    // A false return falls through to the portable loop below, which adds to result.bytes rather
    // than resetting it.
    if (method == CopyMethod::zeroCopy && detail::spliceIntoFile(from, to, result, progress)) return result;

    auto chunk = std::make_unique<char[]>(kChunk);
    for (;;) {
        std::error_code error;
        const std::size_t n = from.readSome(chunk.get(), kChunk, error);
        if (n == 0) {
            // The peer closing the stream is the normal end, so eof leaves result.error empty; any
            // other failure is kept.
            if (error != Errc::eof) result.error = error;
            return result;
        }
        to.writeAll(chunk.get(), n, result.error);
        if (result.error) return result;
        result.bytes += n;
        report(progress, result.bytes);
    }
}

CopyResult sendBody(File& from, Socket& to, CopyMethod method, const ProgressFn& progress)
{
    CopyResult result;
    if (method == CopyMethod::zeroCopy && detail::sendFileInto(from, to, result, progress)) return result;

    auto chunk = std::make_unique<char[]>(kChunk);
    for (;;) {
        const std::size_t n = from.read(chunk.get(), kChunk, result.error);
        if (result.error || n == 0) return result;
        to.writeAll(chunk.get(), n, result.error);
        if (result.error) return result;
        result.bytes += n;
        report(progress, result.bytes);
    }
}

}  // namespace transfer
