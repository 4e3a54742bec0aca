#pragma once

// Contract for the engine helper: keep the public interface; the private part is yours.
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "shell/context.h"
#include "shell/result.h"
#include "transfer/events.h"
#include "transfer/handle.h"
#include "transfer/log.h"
#include "transfer/network.h"
#include "transfer/receiver.h"
#include "transfer/sender.h"
#include "transfer/sync.h"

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
    // One accepted connection, on a thread of its own; `session` is the receiving
    // context of the Receive that accepted it.
    void handleConnection(transfer::Socket connection, std::string peer, transfer::CancelSignal session);
    void log(const std::string& line) const;

    const transfer::LogSink log_;
    const transfer::ReceiveSettings receiveSettings_;
    const transfer::SendSettings sendSettings_;

    // Guards every field below. Tasks copy what they need under it and never hold
    // it while they block.
    mutable std::mutex mutex_;
    std::shared_ptr<transfer::Listener> listener;  // the last Receive's listen outcome
    const std::shared_ptr<transfer::WaitGroup> wg = std::make_shared<transfer::WaitGroup>();
    std::optional<transfer::CancelSignal> ctx;     // the receiving context
    std::function<void()> cancel;                  // cancels ctx
    std::function<shell::ContextPtr()> getContext;  // set once by Startup

    // Receive's accept loop runs / QuitReceive calls under way. Receive refuses to
    // start while either holds; the destructor waits for both to end.
    bool receiving_ = false;
    int stopping_ = 0;
    bool closing_ = false;  // the destructor runs: a Receive that listens now stops at once
    std::condition_variable idle_;
};

}  // namespace controllers
