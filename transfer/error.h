#pragma once

#include <system_error>

namespace transfer {

// Failures that belong to this engine rather than to the system. Their texts are
// what follows a log line's prefix, so they read like the system's own.
enum class Errc {
    eof = 1,         // the stream ended before the name line did
    nameTooLong,     // the name line does not fit the reader's buffer
    unusableName,    // the name's final element is empty, "." or ".."
    nameBusy,        // another connection is writing a file of the same name
    receivingRuns,   // Receive while receiving (or stopping) already runs
    missingPort,     // host:port text without the port
    tooManyColons,   // host:port text whose host holds a colon outside brackets
    missingBracket,  // "[" without "]"
    noInternalIP,    // no non-loopback IPv4 address on any interface
};

const std::error_category& errorCategory() noexcept;

inline std::error_code make_error_code(Errc e) noexcept
{
    return {static_cast<int>(e), errorCategory()};
}

// The system's error for `errno`-style values (strerror text).
inline std::error_code systemError(int value) noexcept
{
    return {value, std::system_category()};
}

}  // namespace transfer

template <>
struct std::is_error_code_enum<transfer::Errc> : std::true_type {};
