#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace testing_support {

// A plain TCP client on loopback, written with bare system calls so that it shares
// nothing with the engine under test.
class RawPeer {
public:
    explicit RawPeer(std::uint16_t port, const char* host = "127.0.0.1");
    ~RawPeer();
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    void send(std::string_view bytes);
    // Ends the stream in order (the receiver reads its end).
    void finish();
    // Drops the connection with a reset, as a peer that vanished.
    void reset();
    // Waits until the receiver closes its end; returns what it sent (nothing, by the format).
    std::string readToEnd();

private:
    int fd_ = -1;
};

// A listening socket on 127.0.0.1 with a port the system picked.
class RawListener {
public:
    RawListener();
    ~RawListener();
    RawListener(const RawListener&) = delete;
    RawListener& operator=(const RawListener&) = delete;

    std::uint16_t port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    // True when a connection waits to be accepted (never blocks).
    bool hasPending() const;
    // Accepts one connection (blocks); its descriptor, owned by the caller.
    int accept();

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

// Closes a descriptor with a reset instead of an orderly end.
void resetAndClose(int fd);
// Closes a descriptor that accept() gave.
void closeSocket(int fd);
// Reads a descriptor to its end.
std::string readAll(int fd);

}  // namespace testing_support
