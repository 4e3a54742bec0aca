/*
 * Implements the loopback test client and listener with POSIX sockets, turning each failed call
 * into a std::system_error that carries errno. RawPeer connects in its constructor and then sends,
 * half-closes, resets or reads to the end. RawListener binds port 0, reads back the port the
 * system chose, and hands out accepted descriptors, which the caller ends with closeSocket or
 * resetAndClose.
 */
#include "raw_peer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace testing_support {
namespace {

[[noreturn]] void fail(const char* what)
{
    throw std::system_error(errno, std::system_category(), what);
}

}  // namespace

RawPeer::RawPeer(std::uint16_t port, const char* host)
{
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) fail("socket");
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    ::inet_pton(AF_INET, host, &to.sin_addr);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) fail("connect");
}

RawPeer::~RawPeer()
{
    if (fd_ >= 0) ::close(fd_);
}

void RawPeer::send(std::string_view bytes)
{
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error rather than a
        // SIGPIPE that would end the test program. Partial writes loop until every byte is sent.
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("send");
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void RawPeer::finish()
{
    ::shutdown(fd_, SHUT_WR);
}

void RawPeer::reset()
{
    resetAndClose(fd_);
    // Cleared so the destructor does not close the descriptor a second time.
    fd_ = -1;
}

std::string RawPeer::readToEnd()
{
    return readAll(fd_);
}

RawListener::RawListener()
{
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) fail("socket");
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    // sin_port is left at 0 so bind picks a free port; getsockname then reads back the port that
    // was actually bound.
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(fd_, 16) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &size) != 0)
        fail("listen");
    port_ = ntohs(at.sin_port);
}

RawListener::~RawListener()
{
    ::close(fd_);
}

bool RawListener::hasPending() const
{
    pollfd p{fd_, POLLIN, 0};
    // The zero timeout makes this a check that never blocks; a poll error returns -1 and reads as
    // false.
    return ::poll(&p, 1, 0) == 1;
}

int RawListener::accept()
{
    const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) fail("accept");
    return fd;
}

void resetAndClose(int fd)
{
    // Linger on with a zero timeout makes close discard unsent data and send a reset instead of a
    // normal end.
    const linger hard{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    ::close(fd);
}

void closeSocket(int fd)
{
    ::close(fd);
}

std::string readAll(int fd)
{
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // Both the end of the stream and a read error stop the loop and return what was read so
        // far.
        if (n <= 0) return bytes;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

}  // namespace testing_support
