#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <system_error>

#include "transfer/handle.h"

namespace transfer {

// A listening TCP socket with its own event loop. The accept loop runs on the
// thread that calls run(); close() may come from any thread and is handed to
// that loop, so the socket is only ever touched by one thread.
class Listener {
public:
    using ConnectionFn = std::function<void(Socket connection, std::string peer)>;
    // Called when an accept fails; returns whether to keep accepting.
    using ErrorFn = std::function<bool(const std::error_code& error)>;

    // Listens on a "host:port" text (port 0: the system picks one).
    static std::shared_ptr<Listener> listen(const std::string& address, std::error_code& error);

    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // The port the socket listens on.
    std::uint16_t port() const;

    // Accepts connections until the socket is closed and `onError` declines to go
    // on. Each connection comes with the peer's address as host:port (an IPv6 host
    // in brackets) and the connection options already set.
    void run(const ConnectionFn& onConnection, const ErrorFn& onError);

    // Closes the listening socket; a pending accept then fails. Thread-safe.
    void close();

private:
    struct Impl;
    explicit Listener(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Connects to a "host:port" text (the host may be a name), trying each address the
// name resolves to in turn, and sets the connection options.
Socket connectTo(const std::string& address, std::error_code& error);

}  // namespace transfer
