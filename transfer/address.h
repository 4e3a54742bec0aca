#pragma once

#include <string>
#include <string_view>
#include <system_error>

namespace transfer {

struct HostPort {
    std::string host;  // without brackets; empty means every local address
    std::string port;  // digits or a service name
};

// Splits a "host:port" text: "192.168.2.1:8080", "name:8080", ":8080", "[::1]:8080".
HostPort splitHostPort(std::string_view address, std::error_code& error);

}  // namespace transfer
