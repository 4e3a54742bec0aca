#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "cli/console.h"
#include "cli/progress.h"
#include "controllers/controller.h"

namespace cli {

namespace {

// Send's answer when the whole file went out.
constexpr std::string_view kSent = "发送完毕";

}  // namespace

int runSend(Console& console, const std::string& address, const std::vector<std::string>& files)
{
    controllers::ControllerOptions options;
    // The engine's own lines (the elapsed time, why a file could not be opened or
    // sending broke off) are diagnostics here: standard output carries one result
    // line per file, which already says when a file was sent whole.
    options.log = [&console](std::string_view line) {
        if (line != kSent) console.err(line);
    };
    if (console.live()) options.events = std::make_shared<ProgressDisplay>(console, ProgressDisplay::Mode::sending);
    controllers::Controller controller(std::move(options));

    bool allWhole = true;
    for (const auto& file : files) {
        const std::string answer = controller.Send(file, address);
        console.out(file + ": " + answer);
        if (answer != kSent) allWhole = false;
    }
    return allWhole ? 0 : 1;
}

}  // namespace cli
