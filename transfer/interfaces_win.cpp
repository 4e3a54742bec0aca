/*
 * Lists this machine's IPv4 addresses through GetAdaptersAddresses. The call is retried with a
 * growing buffer until the whole adapter list fits. The unicast addresses are then read adapter by
 * adapter, already grouped, so no regrouping is needed.
 */
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>

#include <memory>

#include "transfer/interfaces.h"
#include "transfer/windows_error.h"
#include "transfer/windows_text.h"

namespace transfer {
namespace {

std::string dotted(const std::array<std::uint8_t, 4>& ip)
{
    return std::to_string(ip[0]) + "." + std::to_string(ip[1]) + "." + std::to_string(ip[2]) + "." +
           std::to_string(ip[3]);
}

}  // namespace

std::vector<InterfaceAddress> ipv4Addresses(std::error_code& error)
{
    error.clear();
    // Only unicast addresses are wanted; anycast, multicast and DNS server lists are left out of
    // the buffer.
    constexpr ULONG flags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
    // The list can grow between the call that sizes it and the one that fills it.
    ULONG size = 16 * 1024;
    std::unique_ptr<char[]> buffer;
    ULONG status = ERROR_BUFFER_OVERFLOW;
    // On overflow the call writes the size it needs into `size`, and the next pass allocates that
    // much. After four overflows the status is still ERROR_BUFFER_OVERFLOW and is reported as an
    // error below.
    for (int attempt = 0; attempt < 4 && status == ERROR_BUFFER_OVERFLOW; ++attempt) {
        buffer = std::make_unique<char[]>(size);
        status = ::GetAdaptersAddresses(AF_UNSPEC, flags, nullptr,
                                        reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.get()), &size);
    }
    // No adapters at all is an empty list, not an error.
    if (status == ERROR_NO_DATA) return {};
    if (status != NO_ERROR) {
        error = windowsError(status);
        return {};
    }

    // Adapters and their unicast addresses come in the system's order.
    std::vector<InterfaceAddress> all;
    for (auto* adapter = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer.get()); adapter != nullptr;
         adapter = adapter->Next) {
        // The display name is wide text, converted to UTF-8; a null name becomes "".
        const std::string name = toUtf8(adapter->FriendlyName ? adapter->FriendlyName : L"");
        for (auto* entry = adapter->FirstUnicastAddress; entry != nullptr; entry = entry->Next) {
            const sockaddr* address = entry->Address.lpSockaddr;
            // An entry without a socket address is skipped.
            if (address == nullptr) continue;
            std::optional<std::array<std::uint8_t, 4>> v4;
            if (address->sa_family == AF_INET) {
                const auto* in = reinterpret_cast<const sockaddr_in*>(address);
                v4 = ipv4Form({reinterpret_cast<const std::uint8_t*>(&in->sin_addr), 4});
            } else if (address->sa_family == AF_INET6) {
                const auto* in6 = reinterpret_cast<const sockaddr_in6*>(address);
                v4 = ipv4Form({reinterpret_cast<const std::uint8_t*>(&in6->sin6_addr), 16});
            }
            // Any address whose first byte is 127 counts as loopback.
            if (v4) all.push_back({name, dotted(*v4), (*v4)[0] == 127});
        }
    }
    return all;
}

}  // namespace transfer
