#include <winsock2.h>
#include <mstcpip.h>
#include <windows.h>

#include <string>

#include "transfer/platform.h"
#include "transfer/windows_error.h"

namespace transfer {

void configureConnection(NativeSocket socket) noexcept
{
    const SOCKET s = static_cast<SOCKET>(socket);
    // Keep-alive on, 15 s of silence before the first probe, 15 s between probes.
    tcp_keepalive values{};
    values.onoff = 1;
    values.keepalivetime = 15000;
    values.keepaliveinterval = 15000;
    DWORD returned = 0;
    ::WSAIoctl(s, SIO_KEEPALIVE_VALS, &values, sizeof values, nullptr, 0, &returned, nullptr, nullptr);
    const BOOL on = TRUE;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
}

void ignoreBrokenPipes() noexcept
{
    // Windows has no SIGPIPE: a write to a closed connection fails with an error.
}

std::filesystem::path executablePath(std::error_code& error)
{
    error.clear();
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) {
            error = lastWindowsError();
            return {};
        }
        // A full buffer means the path was cut short.
        if (n < buffer.size()) {
            buffer.resize(n);
            return std::filesystem::path(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace transfer
