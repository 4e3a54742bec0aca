/*
 * Sets keep-alive and no-delay options on a connection and ignores SIGPIPE once per process. The
 * setsockopt return values are not checked.
 */
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>

#include <mutex>

#include "transfer/platform.h"

namespace transfer {

void configureConnection(NativeSocket socket) noexcept
{
    const int on = 1;
    const int seconds = 15;
    ::setsockopt(socket, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
#ifdef TCP_KEEPIDLE
    ::setsockopt(socket, IPPROTO_TCP, TCP_KEEPIDLE, &seconds, sizeof seconds);
#elif defined(TCP_KEEPALIVE)
    ::setsockopt(socket, IPPROTO_TCP, TCP_KEEPALIVE, &seconds, sizeof seconds);
#endif
#ifdef TCP_KEEPINTVL
    ::setsockopt(socket, IPPROTO_TCP, TCP_KEEPINTVL, &seconds, sizeof seconds);
#endif
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

void ignoreBrokenPipes() noexcept
{
    // sendfile(2) has no MSG_NOSIGNAL, so the signal itself must be ignored.
    static std::once_flag once;
    // call_once makes concurrent first calls safe; later calls return without touching the signal
    // again.
    std::call_once(once, [] { ::signal(SIGPIPE, SIG_IGN); });
}

}  // namespace transfer
