/*
 * Turns raw IP bytes into IPv4 form and picks the first non-loopback address from an interface
 * list; both systems' interface listers call ipv4Form on each address they find.
 */
#include "transfer/interfaces.h"

#include <algorithm>

namespace transfer {

std::optional<std::array<std::uint8_t, 4>> ipv4Form(std::span<const std::uint8_t> ip)
{
    std::array<std::uint8_t, 4> v4{};
    if (ip.size() == 4) {
        std::copy(ip.begin(), ip.end(), v4.begin());
        return v4;
    }
    if (ip.size() == 16 && std::all_of(ip.begin(), ip.begin() + 10, [](std::uint8_t b) { return b == 0; }) &&
        ip[10] == 0xff && ip[11] == 0xff) {
        std::copy(ip.begin() + 12, ip.end(), v4.begin());
        return v4;
    }
    return std::nullopt;
}

std::optional<std::string> internalAddress(const std::vector<InterfaceAddress>& addresses)
{
    for (const auto& entry : addresses)
        if (!entry.loopback) return entry.address;
    return std::nullopt;
}

}  // namespace transfer
