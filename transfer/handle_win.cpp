/*
 * Implements Socket and File over Winsock sockets and Win32 file handles. Moves hand the handle
 * over and leave the source invalid, destruction closes it, and writes loop until every byte has
 * gone. Each call's byte count is capped at INT_MAX because these calls take an int or DWORD
 * length. File names are checked for zero characters and, when opening to write, screened by
 * windowsNameRefusal before the file is opened.
 */
#include "transfer/handle.h"

#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <climits>
#include <utility>

#include "transfer/error.h"
#include "transfer/names.h"
#include "transfer/windows_error.h"
#include "transfer/windows_names.h"
#include "transfer/windows_text.h"

namespace transfer {
namespace {

// Winsock and file calls take at most this many bytes at once.
constexpr std::size_t kMaxCall = INT_MAX;

std::error_code lastSocketError()
{
    return windowsError(static_cast<unsigned long>(WSAGetLastError()));
}

}  // namespace

Socket::Socket(NativeSocket handle) : handle_(handle)
{
    // The listener accepts in non-blocking mode; this socket is used with plain
    // blocking calls on a thread of its own.
    u_long nonBlocking = 0;
    ::ioctlsocket(static_cast<SOCKET>(handle_), FIONBIO, &nonBlocking);
}

Socket::Socket(Socket&& other) noexcept : handle_(std::exchange(other.handle_, invalid)) {}

Socket& Socket::operator=(Socket&& other) noexcept
{
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, invalid);
    }
    return *this;
}

Socket::~Socket()
{
    close();
}

void Socket::close() noexcept
{
    if (handle_ != invalid) ::closesocket(static_cast<SOCKET>(std::exchange(handle_, invalid)));
}

std::size_t Socket::readSome(char* buffer, std::size_t size, std::error_code& error)
{
    error.clear();
    // Makes a single call capped at INT_MAX bytes; as in the POSIX build, 0 from recv means the
    // peer ended the stream.
    const int n = ::recv(static_cast<SOCKET>(handle_), buffer, static_cast<int>(std::min(size, kMaxCall)), 0);
    if (n > 0) return static_cast<std::size_t>(n);
    if (n == 0) {
        error = Errc::eof;
        return 0;
    }
    error = lastSocketError();
    return 0;
}

void Socket::writeAll(const char* data, std::size_t size, std::error_code& error)
{
    error.clear();
    while (size > 0) {
        // Counts above INT_MAX go out in pieces: 3 GiB is sent as INT_MAX bytes, then the
        // remainder on the next pass.
        const int n = ::send(static_cast<SOCKET>(handle_), data, static_cast<int>(std::min(size, kMaxCall)), 0);
        if (n == SOCKET_ERROR) {
            error = lastSocketError();
            return;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

File::File(File&& other) noexcept : handle_(std::exchange(other.handle_, invalid)) {}

File& File::operator=(File&& other) noexcept
{
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, invalid);
    }
    return *this;
}

File::~File()
{
    close();
}

void File::close() noexcept
{
    if (handle_ != invalid) ::CloseHandle(std::exchange(handle_, invalid));
}

namespace {

// A path with a zero character would be cut short by the system and name another
// file; refuse it as the system refuses other impossible names.
bool holdsZeroByte(const std::string& path)
{
    return path.find('\0') != std::string::npos;
}

struct Opened {
    HANDLE handle;
    std::error_code error;
};

Opened openFile(const std::string& path, DWORD access, DWORD disposition, DWORD flags)
{
    // toUtf16 turns the path into the wide form that CreateFileW takes; the share flags let others
    // read, write or delete the file while this handle is open.
    const HANDLE h = ::CreateFileW(toUtf16(path).c_str(), access,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
                                   flags, nullptr);
    // nullptr is File's invalid value, while CreateFileW signals failure with
    // INVALID_HANDLE_VALUE, so the two are translated here.
    if (h == INVALID_HANDLE_VALUE) return {nullptr, lastWindowsError()};
    return {h, {}};
}

}  // namespace

File File::create(const std::string& path, std::error_code& error)
{
    error.clear();
    if (holdsZeroByte(path)) {
        error = windowsError(ERROR_INVALID_NAME);
        return {};
    }
    // Only the final element is screened; an error here stops creation before any file appears.
    error = windowsNameRefusal(finalElement(path));
    if (error) return {};
    // CREATE_ALWAYS makes a new file or empties an existing one, like O_CREAT | O_TRUNC on POSIX.
    auto opened = openFile(path, GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
    error = opened.error;
    return error ? File() : File(opened.handle);
}

// OPEN_ALWAYS creates a missing file but keeps an existing one's contents, so truncate can check
// the handle before anything is emptied.
File File::openForWriting(const std::string& path, std::error_code& error)
{
    error.clear();
    if (holdsZeroByte(path)) {
        error = windowsError(ERROR_INVALID_NAME);
        return {};
    }
    error = windowsNameRefusal(finalElement(path));
    if (error) return {};
    // A link is opened as itself, never followed; truncate() then refuses it.
    auto opened = openFile(path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT);
    error = opened.error;
    return error ? File() : File(opened.handle);
}

File File::openForReading(const std::string& path, std::error_code& error)
{
    error.clear();
    if (holdsZeroByte(path)) {
        error = windowsError(ERROR_INVALID_NAME);
        return {};
    }
    auto opened = openFile(path, GENERIC_READ, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN);
    error = opened.error;
    return error ? File() : File(opened.handle);
}

std::size_t File::read(char* buffer, std::size_t size, std::error_code& error)
{
    error.clear();
    DWORD got = 0;
    // A short count is not an error; success with 0 bytes, or ERROR_HANDLE_EOF, is a plain end of
    // file with no error.
    if (!::ReadFile(handle_, buffer, static_cast<DWORD>(std::min(size, kMaxCall)), &got, nullptr)) {
        if (::GetLastError() == ERROR_HANDLE_EOF) return 0;
        error = lastWindowsError();
        return 0;
    }
    return got;
}

void File::writeAll(const char* data, std::size_t size, std::error_code& error)
{
    error.clear();
    while (size > 0) {
        DWORD written = 0;
        if (!::WriteFile(handle_, data, static_cast<DWORD>(std::min(size, kMaxCall)), &written, nullptr)) {
            error = lastWindowsError();
            return;
        }
        data += written;
        size -= written;
    }
}

std::int64_t File::size() const
{
    LARGE_INTEGER size{};
    // Only disk files have a length; pipes and character devices give -1, as on POSIX.
    if (::GetFileType(handle_) != FILE_TYPE_DISK || !::GetFileSizeEx(handle_, &size)) return -1;
    return size.QuadPart;
}

void File::truncate(std::error_code& error)
{
    error.clear();
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle_, &info)) {
        error = lastWindowsError();
        return;
    }
    // A directory cannot be emptied, so it is refused with ERROR_DIRECTORY.
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        error = windowsError(ERROR_DIRECTORY);
        return;
    }
    // A link, a device or a pipe is no file to receive into.
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || ::GetFileType(handle_) != FILE_TYPE_DISK) {
        // A link or a non-disk handle is refused before any byte is dropped.
        error = windowsError(ERROR_INVALID_NAME);
        return;
    }
    LARGE_INTEGER start{};
    // SetEndOfFile cuts at the current position, so the position moves to the start first, which
    // leaves an empty file.
    if (!::SetFilePointerEx(handle_, start, nullptr, FILE_BEGIN) || !::SetEndOfFile(handle_)) error = lastWindowsError();
}

FileIdentity File::identity(std::error_code& error) const
{
    error.clear();
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle_, &info)) {
        error = lastWindowsError();
        return {};
    }
    // The volume serial plus the 64-bit file index name one file, so handles reached through
    // different paths get equal identities; for example, a high of 1 and a low of 5 give the index
    // 0x100000005.
    return {info.dwVolumeSerialNumber,
            (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

}  // namespace transfer
