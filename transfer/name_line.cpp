/*
 * Reads a stream's first line into a fixed buffer. Each chunk is searched for the line feed as it
 * arrives, and bytes read past the feed are kept for the body.
 */
#include "transfer/name_line.h"

#include <array>
#include <cstring>

#include "transfer/error.h"

namespace transfer {

NameLine readNameLine(ByteSource& source, std::error_code& error)
{
    error.clear();
    std::array<char, kNameLineLimit> buffer;
    std::size_t filled = 0;
    while (filled < buffer.size()) {
        const std::size_t n = source.readSome(buffer.data() + filled, buffer.size() - filled, error);
        if (n == 0) {
            if (!error) error = Errc::eof;
            return {};
        }
        // Only the new bytes are searched, since earlier chunks held no line feed.
        const void* feed = std::memchr(buffer.data() + filled, '\n', n);
        filled += n;
        if (feed != nullptr) {
            const auto at = static_cast<std::size_t>(static_cast<const char*>(feed) - buffer.data());
            // From an empty buffer, reading "a.txt\nXY" (n = 8) puts the feed at 5: name "a.txt",
            // buffered "XY" (8 − 5 − 1 = 2 bytes).
            return {std::string(buffer.data(), at), std::string(buffer.data() + at + 1, filled - at - 1)};
        }
    }
    // Reached only when 4096 bytes hold no line feed.
    error = Errc::nameTooLong;
    return {};
}

}  // namespace transfer
