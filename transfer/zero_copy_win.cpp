#include <winsock2.h>
#include <mswsock.h>
#include <windows.h>

#include "transfer/windows_error.h"
#include "transfer/zero_copy.h"

namespace transfer::detail {
namespace {

// TransmitFile takes less than 2 GiB per call; smaller pieces also give progress.
constexpr std::int64_t kPiece = 64 << 20;

}  // namespace

bool spliceIntoFile(Socket&, File&, CopyResult&, const ProgressFn&)
{
    // Windows has no socket-to-file path without user space.
    return false;
}

bool sendFileInto(File& from, Socket& to, CopyResult& result, const ProgressFn& progress)
{
    const HANDLE file = from.native();
    LARGE_INTEGER size{};
    LARGE_INTEGER position{};
    if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileSizeEx(file, &size) ||
        !::SetFilePointerEx(file, LARGE_INTEGER{}, &position, FILE_CURRENT)) {
        return false;
    }
    // The kernel reads the file and writes the connection itself, from the file's
    // current position; the position is set before each piece and left at the end.
    while (position.QuadPart < size.QuadPart) {
        const std::int64_t piece = std::min(kPiece, size.QuadPart - position.QuadPart);
        if (!::SetFilePointerEx(file, position, nullptr, FILE_BEGIN)) {
            result.error = lastWindowsError();
            return true;
        }
        if (!::TransmitFile(static_cast<SOCKET>(to.native()), file, static_cast<DWORD>(piece), 0, nullptr, nullptr,
                            0)) {
            result.error = windowsError(static_cast<unsigned long>(::WSAGetLastError()));
            return true;
        }
        position.QuadPart += piece;
        result.bytes += static_cast<std::uint64_t>(piece);
        if (progress) progress(result.bytes);
    }
    ::SetFilePointerEx(file, position, nullptr, FILE_BEGIN);
    return true;
}

}  // namespace transfer::detail
