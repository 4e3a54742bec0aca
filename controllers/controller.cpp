/*
 * Serves the page's transfer operations: sending a file, running one receive service at a time,
 * stopping it, showing a file dialog and finding an internal IPv4 address. Receive listens, then
 * under mutex_ publishes the listener and a fresh cancel signal before running the accept loop,
 * which counts each connection in the wait group and hands it to a detached thread. QuitReceive
 * cancels, closes the listener and waits on that group. The destructor does the same after setting
 * closing_. The flags receiving_, stopping_ and closing_, all read under mutex_, keep these calls
 * from overlapping.
 */
#include "controllers/controller.h"

#include <system_error>
#include <thread>

#include "transfer/error.h"
#include "transfer/interfaces.h"
#include "transfer/platform.h"
#include "transfer/target_folder.h"

namespace controllers {
namespace {

// The target folder is a callable, not a path: with no folder given, each call looks up the
// executable's folder anew; otherwise it returns the fixed folder.
transfer::ReceiveSettings makeReceiveSettings(const ControllerOptions& options, const transfer::LogSink& log)
{
    transfer::ReceiveSettings settings;
    settings.log = log;
    settings.events = options.events;
    if (options.targetFolder.empty()) {
        settings.targetFolder = [](std::error_code& error) { return transfer::executableTargetFolder(error); };
    } else {
        settings.targetFolder = [folder = options.targetFolder](std::error_code& error) {
            // Cleared so a caller that checks the error sees success for the fixed folder.
            error.clear();
            return folder;
        };
    }
    return settings;
}

}  // namespace

Controller::Controller() : Controller(ControllerOptions{}) {}

// log_ is declared before receiveSettings_ and sendSettings_, so it is initialised first and both
// settings receive the chosen sink rather than an empty one.
Controller::Controller(ControllerOptions options)
    : log_(options.log ? options.log : transfer::stdoutLog()),
      receiveSettings_(makeReceiveSettings(options, log_)),
      sendSettings_{log_, options.events, transfer::CopyMethod::zeroCopy}
{
    transfer::ignoreBrokenPipes();
}

Controller::~Controller()
{
    // Stop a service that is still running, without its log lines, so no task
    // outlives the object it works on.
    std::unique_lock lock(mutex_);
    // Set under the same lock that Receive takes to publish its listener, so a Receive that
    // publishes afterwards sees it and stops itself.
    closing_ = true;
    if (cancel) cancel();
    if (listener) listener->close();
    // Waits until no accept loop runs and no QuitReceive is under way; Finish and QuitReceive both
    // notify idle_.
    idle_.wait(lock, [this] { return !receiving_ && stopping_ == 0; });
    // The lock is dropped before blocking on connection tasks, keeping the rule that nothing
    // blocks while holding mutex_.
    lock.unlock();
    wg->wait();
}

void Controller::log(const std::string& line) const
{
    log_(line);
}

void Controller::Startup(const shell::ContextPtr& ctx)
{
    std::lock_guard lock(mutex_);
    getContext = [ctx] { return ctx; };
}

shell::Result<std::string> Controller::OpenFileDialog()
{
    std::function<shell::ContextPtr()> context;
    {
        std::lock_guard lock(mutex_);
        context = getContext;
    }
    // Before Startup runs, getContext is empty, which gives a null context and the failure below.
    const shell::ContextPtr shellContext = context ? context() : nullptr;
    if (!shellContext) return shell::Result<std::string>::fail("the window is not ready yet: no file dialog can be shown");

    shell::OpenDialogOptions options;
    options.title = "Open File";
    return shellContext->openFileDialog(options);
}

shell::Result<std::string> Controller::GetInternalIP()
{
    std::error_code error;
    const auto addresses = transfer::ipv4Addresses(error);
    if (error) return shell::Result<std::string>::fail(error.message());
    if (auto address = transfer::internalAddress(addresses)) return shell::Result<std::string>::ok(*address);
    return shell::Result<std::string>::fail(std::error_code(transfer::Errc::noInternalIP).message());
}

std::string Controller::Send(std::string path, std::string address)
{
    // Four outcomes map to three texts: failed and notOpened both leave the switch and take the
    // failure text.
    switch (transfer::sendFile(path, address, sendSettings_)) {
    case transfer::SendOutcome::sent:
        return "发送完毕";
    case transfer::SendOutcome::noReceiver:
        return "当前无可接收用户";
    case transfer::SendOutcome::failed:
    case transfer::SendOutcome::notOpened:
        break;
    }
    return "发送失败";
}

void Controller::Receive(std::string address)
{
    {
        std::lock_guard lock(mutex_);
        // A second Receive, or one started while a QuitReceive still waits, is refused; the
        // refusal is only logged, never returned.
        if (receiving_ || stopping_ > 0) {
            log("Error starting server: " + std::error_code(transfer::Errc::receivingRuns).message());
            return;
        }
        receiving_ = true;
    }
    // Whatever way Receive ends, the next one may start and the destructor may go on.
    struct Finish {
        Controller& self;
        ~Finish()
        {
            std::lock_guard lock(self.mutex_);
            self.receiving_ = false;
            self.idle_.notify_all();
        }
    } finish{*this};

    std::error_code error;
    // On failure socket is null and listener is set to null below, so a later QuitReceive finds
    // nothing to close.
    const auto socket = transfer::Listener::listen(address, error);
    std::optional<transfer::CancelSignal> session;
    {
        std::lock_guard lock(mutex_);
        listener = socket;
        if (socket) {
            // Each successful listen gets a new signal, and each connection keeps a copy of the
            // one from the Receive that accepted it.
            session = transfer::CancelSignal::make();
            ctx = session;
            cancel = session->canceller();
            if (closing_) {
                // The destructor came first: stop at once (the close waits for run()).
                cancel();
                socket->close();
            }
        }
    }
    if (!socket) {
        log("Error starting server: " + error.message());
        return;
    }

    log("开始监听" + std::to_string(socket->port()) + "端口...");

    socket->run(
        [&](transfer::Socket connection, std::string peer) {
            // Counted before the task starts, so a QuitReceive that begins to wait
            // after this accept waits for it too.
            wg->add(1);
            // If the thread cannot be made, the count added above is taken back so wait() does not
            // hang on it.
            try {
                std::thread([this, connection = std::move(connection), peer = std::move(peer),
                             session = *session]() mutable {
                    handleConnection(std::move(connection), std::move(peer), std::move(session));
                }).detach();
            } catch (const std::system_error& e) {
                wg->done();
                log("Error accepting connection: " + e.code().message());
            }
        },
        [&](const std::error_code& acceptError) {
            {
                std::lock_guard lock(mutex_);
                // ctx is cancelled only by QuitReceive or the destructor; returning false then
                // ends the loop without an error line.
                if (ctx && ctx->cancelled()) return false;
            }
            log("Error accepting connection: " + acceptError.message());
            return true;
        });

    log("端口监听结束...");
}

void Controller::handleConnection(transfer::Socket connection, std::string peer, transfer::CancelSignal session)
{
    // Copied so the completion callback holds the group itself, not the controller.
    const auto group = wg;
    transfer::receiveFile(std::move(connection), peer, receiveSettings_, session, [group] { group->done(); });
}

void Controller::QuitReceive()
{
    log("Stopping server...");
    std::function<void()> cancelReceiving;
    std::shared_ptr<transfer::Listener> socket;
    {
        std::lock_guard lock(mutex_);
        // Raised first, so Receive refuses to start and the destructor waits until this call has
        // finished.
        ++stopping_;
        cancelReceiving = cancel;
        socket = listener;
    }
    // Cancel first: the close makes the pending accept fail, and the loop must
    // then find the context cancelled and end without an error line.
    if (cancelReceiving) cancelReceiving();
    if (socket) socket->close();
    // Waits for every connection counted so far, including those of earlier sessions.
    wg->wait();
    log("Server stopped.");

    std::lock_guard lock(mutex_);
    // Lowering it may let a waiting destructor go on, hence the notify.
    --stopping_;
    idle_.notify_all();
}

}  // namespace controllers
