#pragma once

#include <cstddef>
#include <string>
#include <system_error>

namespace transfer {

// The reader's buffer, and with it the longest name line (line feed included).
inline constexpr std::size_t kNameLineLimit = 4096;

// Where a name line is read from: a connection in the program, anything in tests.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads at least one byte into `buffer` (up to `size`) and returns the count,
    // or returns 0 and sets `error` (Errc::eof at a plain end of the stream).
    virtual std::size_t readSome(char* buffer, std::size_t size, std::error_code& error) = 0;
};

struct NameLine {
    std::string name;      // every byte before the first line feed, as it came
    std::string buffered;  // bytes read past the line feed: the first of the body
};

// Reads up to and including the first line feed through a buffer of kNameLineLimit
// bytes. Fails with the source's error (Errc::eof at a plain end before the line
// feed) or with Errc::nameTooLong when the buffer fills without a line feed; never
// holds more than the buffer.
NameLine readNameLine(ByteSource& source, std::error_code& error);

}  // namespace transfer
