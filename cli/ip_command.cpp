#include <algorithm>
#include <string>
#include <system_error>

#include "cli/commands.h"
#include "cli/console.h"
#include "controllers/controller.h"
#include "transfer/error.h"
#include "transfer/interfaces.h"

namespace cli {

namespace {

// Every IPv4 address with its interface, the one the address link shows marked.
int listAll(Console& console)
{
    std::error_code error;
    const auto addresses = transfer::ipv4Addresses(error);
    if (error) {
        console.err(error.message());
        return 1;
    }
    // The link's rule picks one entry; an address can recur on other interfaces.
    const auto shown = std::find_if(addresses.begin(), addresses.end(), [](const auto& a) { return !a.loopback; });
    for (auto it = addresses.begin(); it != addresses.end(); ++it) {
        std::string line = it->address;
        line.resize(std::max<std::size_t>(line.size(), 15), ' ');
        line += ' ';
        line += it->interfaceName;
        if (it == shown) line += " *";
        console.out(line);
    }
    if (shown == addresses.end()) {
        // The address link's own words for this case.
        console.err(std::error_code(transfer::Errc::noInternalIP).message());
        return 1;
    }
    return 0;
}

}  // namespace

int runIp(Console& console, bool all)
{
    if (all) return listAll(console);
    controllers::Controller controller;
    const auto shown = controller.GetInternalIP();
    if (!shown) {
        console.err(*shown.error);
        return 1;
    }
    console.out(shown.value);
    return 0;
}

}  // namespace cli
