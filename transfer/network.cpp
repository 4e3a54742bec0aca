#include "transfer/network.h"

#include <asio.hpp>

#include <vector>

#include "transfer/address.h"
#include "transfer/platform.h"

namespace transfer {
namespace {

using asio::ip::tcp;

std::string formatEndpoint(const tcp::endpoint& endpoint)
{
    asio::ip::address address = endpoint.address();
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        address = asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
    const std::string port = std::to_string(endpoint.port());
    if (address.is_v6()) return "[" + address.to_string() + "]:" + port;
    return address.to_string() + ":" + port;
}

// Where to listen for a host text, best first: for an empty host every address,
// of both families where the system has IPv6, else of IPv4; for a host the first
// address it resolves to, IPv4 preferred.
std::vector<tcp::endpoint> listenEndpoints(asio::io_context& io, const HostPort& hostPort, std::error_code& error)
{
    tcp::resolver resolver(io);
    std::vector<tcp::endpoint> candidates;
    if (hostPort.host.empty()) {
        for (const char* any : {"::", "0.0.0.0"}) {
            const auto results = resolver.resolve(any, hostPort.port, tcp::resolver::passive, error);
            if (!error) candidates.push_back(results.begin()->endpoint());
        }
        if (!candidates.empty()) error.clear();
        return candidates;
    }
    const auto results = resolver.resolve(hostPort.host, hostPort.port, tcp::resolver::passive, error);
    if (error) return {};
    for (const auto& entry : results)
        if (entry.endpoint().address().is_v4()) return {entry.endpoint()};
    return {results.begin()->endpoint()};
}

// Opens, binds and listens; the acceptor stays closed on failure.
void listenOn(tcp::acceptor& acceptor, const tcp::endpoint& endpoint, std::error_code& error)
{
    acceptor.open(endpoint.protocol(), error);
    if (!error && endpoint.address().is_v6() && endpoint.address().is_unspecified())
        acceptor.set_option(asio::ip::v6_only(false), error);
#ifdef _WIN32
    // On Windows SO_REUSEADDR would let this socket bind a port that another one
    // already listens on; claim the port exclusively instead, so a taken port fails.
    if (!error) {
        using exclusive_address_use = asio::detail::socket_option::boolean<SOL_SOCKET, SO_EXCLUSIVEADDRUSE>;
        acceptor.set_option(exclusive_address_use(true), error);
    }
#else
    if (!error) acceptor.set_option(tcp::acceptor::reuse_address(true), error);
#endif
    if (!error) acceptor.bind(endpoint, error);
    if (!error) acceptor.listen(asio::socket_base::max_listen_connections, error);
    if (error) {
        std::error_code ignored;
        acceptor.close(ignored);
    }
}

}  // namespace

struct Listener::Impl {
    asio::io_context io;
    tcp::acceptor acceptor{io};
    std::uint16_t port = 0;
};

Listener::Listener(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Listener::~Listener() = default;

std::shared_ptr<Listener> Listener::listen(const std::string& address, std::error_code& error)
{
    ignoreBrokenPipes();
    const HostPort hostPort = splitHostPort(address, error);
    if (error) return nullptr;

    auto impl = std::make_unique<Impl>();
    const auto candidates = listenEndpoints(impl->io, hostPort, error);
    if (error) return nullptr;
    // The first failure is the one to report: a later candidate only stands in
    // for a family the system lacks.
    std::error_code first;
    for (const auto& endpoint : candidates) {
        listenOn(impl->acceptor, endpoint, error);
        if (!error) break;
        if (!first) first = error;
    }
    if (error) {
        error = first;
        return nullptr;
    }
    impl->port = impl->acceptor.local_endpoint(error).port();
    if (error) return nullptr;
    return std::shared_ptr<Listener>(new Listener(std::move(impl)));
}

std::uint16_t Listener::port() const
{
    return impl_->port;
}

void Listener::run(const ConnectionFn& onConnection, const ErrorFn& onError)
{
    Impl& impl = *impl_;
    std::function<void()> acceptNext;
    acceptNext = [&] {
        impl.acceptor.async_accept([&](const std::error_code& error, tcp::socket socket) {
            if (!error) {
                std::error_code ignored;
                const auto peer = socket.remote_endpoint(ignored);
                configureConnection(socket.native_handle());
                onConnection(Socket(socket.release()), formatEndpoint(peer));
                acceptNext();
                return;
            }
            // A closed socket cannot accept again, whatever onError says.
            if (onError(error) && impl.acceptor.is_open()) acceptNext();
        });
    };
    acceptNext();
    impl.io.run();
}

void Listener::close()
{
    asio::post(impl_->io, [impl = impl_.get()] {
        std::error_code ignored;
        impl->acceptor.close(ignored);
    });
}

Socket connectTo(const std::string& address, std::error_code& error)
{
    ignoreBrokenPipes();
    const HostPort hostPort = splitHostPort(address, error);
    if (error) return {};
    asio::io_context io;
    tcp::resolver resolver(io);
    const auto results = resolver.resolve(hostPort.host, hostPort.port, error);
    if (error) return {};
    tcp::socket socket(io);
    asio::connect(socket, results, error);
    if (error) return {};
    configureConnection(socket.native_handle());
    return Socket(socket.release());
}

}  // namespace transfer
