// The bare-socket peers on Winsock.
#include "raw_peer.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <stdexcept>
#include <system_error>

namespace testing_support {
namespace {

[[noreturn]] void fail(const char* what)
{
    throw std::system_error(WSAGetLastError(), std::system_category(), what);
}

// Winsock must be started once per process before any socket call.
void startWinsock()
{
    // A function-local static is initialised only once, even across threads, so WSAStartup runs on
    // the first call and its result is kept. A failure is therefore thrown again on every later
    // call.
    static const int started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data);
    }();
    if (started != 0) throw std::runtime_error("WSAStartup failed");
}

SOCKET handle(int fd)
{
    return static_cast<SOCKET>(fd);
}

}  // namespace

RawPeer::RawPeer(std::uint16_t port, const char* host)
{
    startWinsock();
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) fail("socket");
    // Stored as an int, the type the shared header declares; handle() converts it back before each
    // Winsock call.
    fd_ = static_cast<int>(s);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    ::inet_pton(AF_INET, host, &to.sin_addr);
    if (::connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) fail("connect");
}

RawPeer::~RawPeer()
{
    if (fd_ >= 0) ::closesocket(handle(fd_));
}

void RawPeer::send(std::string_view bytes)
{
    while (!bytes.empty()) {
        // Winsock raises no signal on a closed connection, so no flag is passed. The length is
        // narrowed to int because send takes an int.
        const int n = ::send(handle(fd_), bytes.data(), static_cast<int>(bytes.size()), 0);
        if (n == SOCKET_ERROR) fail("send");
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void RawPeer::finish()
{
    ::shutdown(handle(fd_), SD_SEND);
}

void RawPeer::reset()
{
    resetAndClose(fd_);
    fd_ = -1;
}

std::string RawPeer::readToEnd()
{
    return readAll(fd_);
}

RawListener::RawListener()
{
    startWinsock();
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) fail("socket");
    fd_ = static_cast<int>(s);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof at;
    if (::bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(s, 16) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&at), &size) != 0)
        fail("listen");
    port_ = ntohs(at.sin_port);
}

RawListener::~RawListener()
{
    ::closesocket(handle(fd_));
}

bool RawListener::hasPending() const
{
    WSAPOLLFD p{handle(fd_), POLLRDNORM, 0};
    // A listening socket with a connection waiting reports POLLRDNORM. The zero timeout means this
    // never blocks, and a WSAPoll error reads as false.
    return ::WSAPoll(&p, 1, 0) == 1;
}

int RawListener::accept()
{
    const SOCKET s = ::accept(handle(fd_), nullptr, nullptr);
    if (s == INVALID_SOCKET) fail("accept");
    return static_cast<int>(s);
}

void resetAndClose(int fd)
{
    const linger hard{1, 0};
    ::setsockopt(handle(fd), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&hard), sizeof hard);
    ::closesocket(handle(fd));
}

void closeSocket(int fd)
{
    ::closesocket(handle(fd));
}

std::string readAll(int fd)
{
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const int n = ::recv(handle(fd), buffer, sizeof buffer, 0);
        // recv gives 0 at the orderly end and SOCKET_ERROR on failure; both stop the loop and
        // return what was read.
        if (n <= 0) return bytes;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

}  // namespace testing_support
