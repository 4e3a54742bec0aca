/*
 * Implements Socket and File over POSIX descriptors. Moves hand the descriptor over and leave the
 * source invalid, destruction closes it, reads and writes retry on EINTR, and writes loop until
 * every byte has gone. Sockets send with MSG_NOSIGNAL, so a closed peer gives an error rather than
 * a signal, and files open with O_CLOEXEC, so child processes don't inherit them.
 */
#include "transfer/handle.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "transfer/error.h"

namespace transfer {
namespace {

std::error_code lastError()
{
    return systemError(errno);
}

}  // namespace

Socket::Socket(NativeSocket handle) : handle_(handle)
{
    // The listener accepts in non-blocking mode; this socket is used with plain
    // blocking calls on a thread of its own.
    const int flags = ::fcntl(handle_, F_GETFL);
    // Only O_NONBLOCK is cleared and the other status flags are kept; a failing F_GETFL leaves the
    // socket as it is.
    if (flags >= 0 && (flags & O_NONBLOCK)) ::fcntl(handle_, F_SETFL, flags & ~O_NONBLOCK);
}

Socket::Socket(Socket&& other) noexcept : handle_(std::exchange(other.handle_, invalid)) {}

Socket& Socket::operator=(Socket&& other) noexcept
{
    // Without this check, self-assignment would close the descriptor that is about to be kept.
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
    // Don't retry close on EINTR: the descriptor is gone either way on Linux.
    if (handle_ != invalid) ::close(std::exchange(handle_, invalid));
}

std::size_t Socket::readSome(char* buffer, std::size_t size, std::error_code& error)
{
    error.clear();
    for (;;) {
        const ssize_t n = ::recv(handle_, buffer, size, 0);
        if (n > 0) return static_cast<std::size_t>(n);
        if (n == 0) {
            // With a nonzero size, recv returns 0 when the peer has ended the stream; that case is
            // reported as Errc::eof so callers can tell it from failures.
            error = Errc::eof;
            return 0;
        }
        if (errno == EINTR) continue;
        error = lastError();
        return 0;
    }
}

void Socket::writeAll(const char* data, std::size_t size, std::error_code& error)
{
    error.clear();
    while (size > 0) {
        // send may take fewer bytes than offered; the loop advances past what was sent and offers
        // the rest.
        const ssize_t n = ::send(handle_, data, size, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = lastError();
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
    if (handle_ != invalid) ::close(std::exchange(handle_, invalid));
}

namespace {

// A path with a zero byte would be cut short by the system call and name another
// file; the system refuses such names, so refuse them the same way.
bool holdsZeroByte(const std::string& path)
{
    return path.find('\0') != std::string::npos;
}

}  // namespace

File File::create(const std::string& path, std::error_code& error)
{
    error.clear();
    if (holdsZeroByte(path)) {
        error = systemError(EINVAL);
        return {};
    }
    // O_TRUNC drops any old content, so a receive overwrites rather than appends; 0666 is reduced
    // by the umask.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = lastError();
        return {};
    }
    return File(fd);
}

File File::openForReading(const std::string& path, std::error_code& error)
{
    error.clear();
    if (holdsZeroByte(path)) {
        error = systemError(EINVAL);
        return {};
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = lastError();
        return {};
    }
    return File(fd);
}

std::size_t File::read(char* buffer, std::size_t size, std::error_code& error)
{
    error.clear();
    for (;;) {
        const ssize_t n = ::read(handle_, buffer, size);
        // Zero means end of file and is returned with no error, unlike Socket::readSome, which
        // reports eof.
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno == EINTR) continue;
        error = lastError();
        return 0;
    }
}

void File::writeAll(const char* data, std::size_t size, std::error_code& error)
{
    error.clear();
    while (size > 0) {
        const ssize_t n = ::write(handle_, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = lastError();
            return;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

std::int64_t File::size() const
{
    struct stat st {};
    // A pipe, device or other non-regular file has no meaningful length, so -1 tells callers the
    // size is unknown.
    if (::fstat(handle_, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<std::int64_t>(st.st_size);
}

}  // namespace transfer
