#include <fcntl.h>
#include <sys/sendfile.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "transfer/error.h"
#include "transfer/zero_copy.h"

namespace transfer::detail {
namespace {

// Bytes moved per system call: big enough to keep calls few, small enough that
// progress reports come often on a slow link.
constexpr std::size_t kChunk = 1 << 20;

// Both ends of a pipe, closed when it goes.
struct Pipe {
    int read = -1;
    int write = -1;
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    Pipe() = default;
    ~Pipe()
    {
        if (read >= 0) ::close(read);
        if (write >= 0) ::close(write);
    }
};

// Moves `count` bytes waiting in the pipe into the file. Where the file system
// cannot take spliced pages (EINVAL), reads them out and writes them instead, and
// remembers that for the rest of the transfer.
std::error_code drainPipe(const Pipe& pipe, File& to, std::size_t count, bool& copyOut)
{
    while (count > 0) {
        if (!copyOut) {
            const ssize_t n = ::splice(pipe.read, nullptr, to.native(), nullptr, count, SPLICE_F_MOVE);
            if (n > 0) {
                count -= static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno != EINVAL) return systemError(errno);
            copyOut = true;
        }
        char buffer[64 * 1024];
        const ssize_t n = ::read(pipe.read, buffer, count < sizeof buffer ? count : sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return systemError(errno);
        }
        std::error_code error;
        to.writeAll(buffer, static_cast<std::size_t>(n), error);
        if (error) return error;
        count -= static_cast<std::size_t>(n);
    }
    return {};
}

}  // namespace

bool spliceIntoFile(Socket& from, File& to, CopyResult& result, const ProgressFn& progress)
{
    Pipe pipe;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return false;
    pipe.read = ends[0];
    pipe.write = ends[1];
    // A larger pipe moves more per call; the system may refuse, which costs only speed.
    ::fcntl(pipe.write, F_SETPIPE_SZ, static_cast<int>(kChunk));

    bool copyOut = false;
    bool moved = false;
    for (;;) {
        const ssize_t n = ::splice(from.native(), nullptr, pipe.write, nullptr, kChunk, SPLICE_F_MOVE | SPLICE_F_MORE);
        if (n == 0) return true;  // the peer ended the stream
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EINVAL && !moved) return false;  // this socket cannot be spliced
            result.error = systemError(errno);
            return true;
        }
        moved = true;
        if ((result.error = drainPipe(pipe, to, static_cast<std::size_t>(n), copyOut))) return true;
        result.bytes += static_cast<std::uint64_t>(n);
        if (progress) progress(result.bytes);
    }
}

bool sendFileInto(File& from, Socket& to, CopyResult& result, const ProgressFn& progress)
{
    bool moved = false;
    for (;;) {
        const ssize_t n = ::sendfile(to.native(), from.native(), nullptr, kChunk);
        if (n == 0) return true;  // the end of the file
        if (n < 0) {
            if (errno == EINTR) continue;
            if ((errno == EINVAL || errno == ENOSYS) && !moved) return false;
            result.error = systemError(errno);
            return true;
        }
        moved = true;
        result.bytes += static_cast<std::uint64_t>(n);
        if (progress) progress(result.bytes);
    }
}

}  // namespace transfer::detail
