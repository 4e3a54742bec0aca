#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "cli/commands.h"
#include "cli/console.h"
#include "cli/progress.h"
#include "cli/stop_signals.h"
#include "controllers/controller.h"

namespace cli {

namespace {

namespace fs = std::filesystem;

// The receiving service's start line and its listen failure, as the engine logs them.
constexpr std::string_view kListening = "开始监听";
constexpr std::string_view kListenFailed = "Error starting server: ";

// Whether Receive has got as far as listening, learnt from its log lines. A stop
// must wait for that: a QuitReceive that ran before the listen would find nothing
// to stop, and the listen after it would then run for ever.
class ListenState {
public:
    enum Value { starting, listening, failed };

    void note(std::string_view line)
    {
        Value next;
        if (line.starts_with(kListening))
            next = listening;
        else if (line.starts_with(kListenFailed))
            next = failed;
        else
            return;
        {
            std::lock_guard lock(mu_);
            if (value_ != starting) return;
            value_ = next;
            if (next == failed) error_ = std::string(line.substr(kListenFailed.size()));
        }
        cv_.notify_all();
    }

    // Marks the end of Receive; a stop waiting on the listen then gives up.
    void receiveReturned()
    {
        {
            std::lock_guard lock(mu_);
            if (value_ == starting) value_ = failed;
        }
        cv_.notify_all();
    }

    Value waitPastStart()
    {
        std::unique_lock lock(mu_);
        cv_.wait(lock, [this] { return value_ != starting; });
        return value_;
    }

    Value value()
    {
        std::lock_guard lock(mu_);
        return value_;
    }

    std::string error()
    {
        std::lock_guard lock(mu_);
        return error_;
    }

private:
    std::mutex mu_;
    std::condition_variable cv_;
    Value value_ = starting;
    std::string error_;
};

// The folder must exist and take new files; otherwise the reason, as the system
// words it.
std::string refuseFolder(const fs::path& folder)
{
    std::error_code ec;
    const auto status = fs::status(folder, ec);
    if (ec) return ec.message();
    if (!fs::is_directory(status)) return std::strerror(ENOTDIR);
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return std::strerror(errno);
    return {};
}

}  // namespace

int runReceive(Console& console, const std::string& address, const std::string& folder)
{
    std::error_code ec;
    const fs::path target = folder.empty() ? fs::current_path(ec) : fs::absolute(folder, ec);
    const std::string why = ec ? ec.message() : refuseFolder(target);
    if (!why.empty()) {
        console.err("parvelot-cli: cannot receive into " + (folder.empty() ? std::string(".") : folder) + ": " + why);
        return 1;
    }

    auto state = std::make_shared<ListenState>();
    controllers::ControllerOptions options;
    options.targetFolder = target;
    options.log = [&console, state](std::string_view line) {
        state->note(line);
        console.out(line);
    };
    if (console.live()) options.events = std::make_shared<ProgressDisplay>(console, ProgressDisplay::Mode::receiving);
    controllers::Controller controller(std::move(options));

    {
        StopSignals signals([&controller, state] {
            if (state->waitPastStart() == ListenState::listening) controller.QuitReceive();
        });
        controller.Receive(address);
        state->receiveReturned();
        // Leaving this scope waits for a stop that is under way: QuitReceive
        // returns once every running transfer has ended.
    }

    if (state->value() == ListenState::failed) {
        console.err("parvelot-cli: cannot listen on " + address + ": " + state->error());
        return 1;
    }
    return 0;
}

}  // namespace cli
