#include <string>

#include "cli/commands.h"
#include "cli/console.h"
#include "controllers/controller.h"
#include "transfer/address.h"

namespace cli {

int runIp(Console& console, bool all)
{
    controllers::Controller controller;
    const auto shown = controller.GetInternalIP();
    if (all) {
        bool marked = false;
        for (const auto& entry : transfer::ipv4Addresses()) {
            std::string line = entry.address;
            line.resize(std::max<std::size_t>(line.size(), 15), ' ');
            line += ' ';
            line += entry.interfaceName;
            // The link shows the first qualifying entry; an address can recur.
            if (shown && !marked && entry.address == shown.value) {
                line += " *";
                marked = true;
            }
            console.out(line);
        }
    } else if (shown) {
        console.out(shown.value);
    }
    if (!shown) {
        console.err(*shown.error);
        return 1;
    }
    return 0;
}

}  // namespace cli
