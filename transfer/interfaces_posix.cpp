/*
 * Lists this machine's IPv4 addresses through getifaddrs. The system's list is walked once, and
 * each usable address is filed under its interface in order of first appearance. The groups are
 * then joined, so addresses come out interface by interface.
 */
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <memory>

#include "transfer/error.h"
#include "transfer/interfaces.h"

namespace transfer {
namespace {

// Deleter that hands the whole getifaddrs list back to freeifaddrs.
struct FreeAddrs {
    void operator()(ifaddrs* list) const { ::freeifaddrs(list); }
};

std::string dotted(const std::array<std::uint8_t, 4>& ip)
{
    return std::to_string(ip[0]) + "." + std::to_string(ip[1]) + "." + std::to_string(ip[2]) + "." +
           std::to_string(ip[3]);
}

}  // namespace

std::vector<InterfaceAddress> ipv4Addresses(std::error_code& error)
{
    error.clear();
    ifaddrs* raw = nullptr;
    if (::getifaddrs(&raw) != 0) {
        error = systemError(errno);
        return {};
    }
    // From here the list is freed on every return, including the normal one.
    const std::unique_ptr<ifaddrs, FreeAddrs> list(raw);

    // getifaddrs lists every interface's link entry first (in the system's order),
    // then the addresses family by family; regroup them interface by interface.
    std::vector<std::string> order;
    std::vector<std::vector<InterfaceAddress>> byInterface;
    // Linear search by name: a name seen for the first time fixes that interface's position. The
    // returned reference is used only within one loop pass, before the next call can grow
    // byInterface.
    auto slot = [&](const std::string& name) -> std::vector<InterfaceAddress>& {
        for (std::size_t i = 0; i < order.size(); ++i)
            if (order[i] == name) return byInterface[i];
        order.push_back(name);
        return byInterface.emplace_back();
    };

    for (const ifaddrs* entry = list.get(); entry != nullptr; entry = entry->ifa_next) {
        // An entry without a name is filed under "".
        const std::string name = entry->ifa_name ? entry->ifa_name : "";
        // Called before the null-address skip, so an interface's link entry alone fixes its
        // position even though it yields no address.
        auto& addresses = slot(name);
        if (entry->ifa_addr == nullptr) continue;
        std::optional<std::array<std::uint8_t, 4>> v4;
        if (entry->ifa_addr->sa_family == AF_INET) {
            const auto* in = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
            v4 = ipv4Form({reinterpret_cast<const std::uint8_t*>(&in->sin_addr), 4});
        } else if (entry->ifa_addr->sa_family == AF_INET6) {
            const auto* in6 = reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr);
            v4 = ipv4Form({reinterpret_cast<const std::uint8_t*>(&in6->sin6_addr), 16});
        }
        // Any address whose first byte is 127 counts as loopback.
        if (v4) addresses.push_back({name, dotted(*v4), (*v4)[0] == 127});
    }

    std::vector<InterfaceAddress> all;
    for (auto& addresses : byInterface) all.insert(all.end(), addresses.begin(), addresses.end());
    return all;
}

}  // namespace transfer
