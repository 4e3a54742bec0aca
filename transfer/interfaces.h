#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

namespace transfer {

// One IPv4 address of this machine (an IPv4-mapped IPv6 address counts, in its
// IPv4 form) with the interface that carries it.
struct InterfaceAddress {
    std::string interfaceName;
    std::string address;  // dotted decimal
    bool loopback = false;  // 127.x.y.z
};

// Every IPv4 address of every interface: interfaces in the order the system
// reports them, each one's addresses in its order. Fails only when the interfaces
// cannot be listed.
std::vector<InterfaceAddress> ipv4Addresses(std::error_code& error);

// The address a receiving user tells the sender: the first that is not a loopback
// address, whatever the interface's kind or state.
std::optional<std::string> internalAddress(const std::vector<InterfaceAddress>& addresses);

// The IPv4 form of a raw IP address: itself when 4 bytes long, the last four bytes
// of an IPv4-mapped IPv6 address (::ffff:a.b.c.d), else none.
std::optional<std::array<std::uint8_t, 4>> ipv4Form(std::span<const std::uint8_t> ip);

}  // namespace transfer
