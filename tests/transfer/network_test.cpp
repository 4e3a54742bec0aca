/*
 * Checks connectTo and Listener on loopback. Both ends of a connection get keepalive and no-delay
 * options, and a listener bound to port 0 reports the port it got. Accepted connections come with
 * the peer's address text, and closing the listener ends its run loop with an error. AcceptLoop
 * runs Listener::run on its own thread and turns the first accepted peer into a future that the
 * test thread waits on.
 */
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <future>
#include <thread>

#include "raw_peer.h"
#include "transfer/network.h"

namespace {

using testing_support::RawListener;
using testing_support::RawPeer;

int intOption(int fd, int level, int name)
{
    // Starts at -1 so that a failed getsockopt shows as a mismatch instead of passing.
    int value = -1;
    socklen_t size = sizeof value;
    ::getsockopt(fd, level, name, &value, &size);
    return value;
}

void expectConnectionOptions(int fd)
{
    EXPECT_EQ(intOption(fd, SOL_SOCKET, SO_KEEPALIVE), 1);
    // Idle time and probe interval are given in seconds.
    EXPECT_EQ(intOption(fd, IPPROTO_TCP, TCP_KEEPIDLE), 15);
    EXPECT_EQ(intOption(fd, IPPROTO_TCP, TCP_KEEPINTVL), 15);
    EXPECT_EQ(intOption(fd, IPPROTO_TCP, TCP_NODELAY), 1);
}

std::uint16_t localPort(int fd)
{
    sockaddr_storage at{};
    socklen_t size = sizeof at;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size);
    // The family decides which address structure holds the port, which is in network byte order in
    // both.
    return ntohs(at.ss_family == AF_INET ? reinterpret_cast<sockaddr_in&>(at).sin_port
                                         : reinterpret_cast<sockaddr_in6&>(at).sin6_port);
}

TEST(Connect, SetsKeepAliveAndNoDelay)
{
    RawListener listener;
    std::error_code error;
    const transfer::Socket socket = transfer::connectTo(listener.address(), error);
    ASSERT_FALSE(error) << error.message();
    expectConnectionOptions(socket.native());
}

// Runs a listener's accept loop on a thread of its own, as Receive does, and hands
// over the first connection.
struct AcceptLoop {
    explicit AcceptLoop(std::shared_ptr<transfer::Listener> l) : listener(std::move(l))
    {
        // The thread is the last member, so everything it touches is already constructed when it
        // starts.
        thread = std::thread([this] {
            listener->run(
                [this](transfer::Socket socket, std::string peer) {
                    // The accepted side must carry the same options as a connecting one.
                    expectConnectionOptions(socket.native());
                    promise.set_value(peer);
                },
                [this](const std::error_code& error) {
                    ended = error;
                    // Returning false ends the loop at the first error, here the one from close.
                    return false;
                });
        });
    }
    // Joining keeps the thread from outliving the this it captured.
    ~AcceptLoop()
    {
        if (thread.joinable()) thread.join();
    }
    std::shared_ptr<transfer::Listener> listener;
    std::promise<std::string> promise;
    std::future<std::string> first = promise.get_future();
    std::error_code ended;
    std::thread thread;
};

TEST(Listener, AcceptsWithOptionsAndNamesThePeer)
{
    std::error_code error;
    auto listener = transfer::Listener::listen("127.0.0.1:0", error);
    ASSERT_FALSE(error) << error.message();
    ASSERT_NE(listener->port(), 0);
    AcceptLoop loop(listener);

    RawPeer peer(listener->port());
    const auto peerName = loop.first.get();
    EXPECT_TRUE(peerName.starts_with("127.0.0.1:")) << peerName;

    listener->close();  // from another thread than the loop's
    loop.thread.join();
    EXPECT_EQ(loop.ended.value(), ECANCELED);  // the pending accept, cancelled by the close
}

TEST(Listener, CloseBeforeRunEndsTheLoopAtOnce)
{
    std::error_code error;
    auto listener = transfer::Listener::listen("127.0.0.1:0", error);
    ASSERT_FALSE(error);
    listener->close();
    AcceptLoop loop(listener);
    loop.thread.join();
    // A listener closed before run still ends the loop with an error; which error is not checked.
    EXPECT_TRUE(loop.ended);
}

TEST(Listener, Ipv6PeerInBrackets)
{
    std::error_code error;
    auto listener = transfer::Listener::listen("[::1]:0", error);
    // Skipped where no IPv6 loopback can be bound.
    if (error) GTEST_SKIP() << "no IPv6 loopback here: " << error.message();
    AcceptLoop loop(listener);
    const transfer::Socket socket = transfer::connectTo("[::1]:" + std::to_string(listener->port()), error);
    ASSERT_FALSE(error) << error.message();
    // The peer name is the bracketed address followed by the connecting socket's local port.
    EXPECT_EQ(loop.first.get(), "[::1]:" + std::to_string(localPort(socket.native())));
    listener->close();
}

TEST(Listener, PortInUseIsTheSystemsError)
{
    RawListener taken;
    std::error_code error;
    // A failed listen returns nullptr and leaves the system's error and message in error.
    EXPECT_EQ(transfer::Listener::listen(taken.address(), error), nullptr);
    EXPECT_EQ(error.value(), EADDRINUSE);
    EXPECT_EQ(error.message(), "Address already in use");
}

}  // namespace
