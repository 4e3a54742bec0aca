#pragma once

// Contract for the engine helper: keep the public interface; the private part is yours.
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "shell/context.h"
#include "shell/result.h"
#include "transfer/events.h"
#include "transfer/log.h"

namespace controllers {

struct ControllerOptions {
    // Where received files go. Empty: the executable's folder (with the "MacOS"
    // rule), looked up anew by every connection.
    std::filesystem::path targetFolder;
    // Where diagnostic lines go. Empty: standard output.
    transfer::LogSink log;
    // Progress of running transfers; may be null.
    std::shared_ptr<transfer::Events> events;
};

// The transfer controller bound under controllers.Controller.
class Controller {
public:
    Controller();
    explicit Controller(ControllerOptions options);
    ~Controller();

    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

    // Start-up hook: keeps the shell context for OpenFileDialog.
    void Startup(const shell::ContextPtr& ctx);

    shell::Result<std::string> GetInternalIP();
    shell::Result<std::string> OpenFileDialog();
    void QuitReceive();
    void Receive(std::string address);
    std::string Send(std::string path, std::string address);

private:
    // ... handleConnection and the fields listener, wg, ctx, cancel, getContext
};

}  // namespace controllers
