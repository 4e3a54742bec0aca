#pragma once

#include <system_error>

namespace transfer {

// A Windows error code (GetLastError, WSAGetLastError) with the system's own text,
// read as UTF-16 and given as UTF-8: never through the narrow code page.
std::error_code windowsError(unsigned long code) noexcept;

// The error of the calling thread's last failed system call.
std::error_code lastWindowsError() noexcept;

}  // namespace transfer
