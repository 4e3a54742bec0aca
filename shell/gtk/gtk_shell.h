#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "shell/backend.h"
#include "shell/bridge.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/page_server.h"
#include "shell/result.h"
#include "shell/window_options.h"

namespace shell::gtk {

class GtkShell;
class GtkContext;

// Reaches the shell from other threads: functions queued to the window's thread
// run only while the shell still exists. Read and written on the window's thread only.
struct Mailbox {
    GtkShell* shell = nullptr;
};

// The Linux window: a GTK 3 window holding a WebKitGTK web view that shows the
// page tree at the start address and carries the script bridge.
//
// Lifecycle on the main thread: create() (window hidden, web view navigating),
// start() (hooks, signals), then the loop (runLoop(), or a test pumping the main
// context), then finish() (window destroyed, shutdown hook).
class GtkShell final : public Backend {
public:
    // gtk_init must have succeeded. Fails with a text for start-up's fatal line.
    static Result<std::unique_ptr<GtkShell>> create(WindowOptions options);
    ~GtkShell() override;

    GtkShell(const GtkShell&) = delete;
    GtkShell& operator=(const GtkShell&) = delete;

    // Watches SIGINT and SIGTERM and starts the start-up hook on a thread of its own.
    void start(bool watchSignals = true);
    // Runs the main loop until a close is allowed.
    void runLoop();
    // Destroys the window and runs the shutdown hook. Idempotent.
    void finish();

    GtkWindow* window() const { return window_; }
    WebKitWebView* webView() const { return view_; }
    const ContextPtr& context() const;
    bool quitRequested() const { return quitRequested_; }
    bool shown() const { return shown_; }
    int loadsFinished() const { return loadsFinished_; }
    // Bridge messages refused because they did not come from the program's own page.
    int refusedMessages() const { return refusedMessages_; }
    // Navigations refused because they led away from the program's own pages.
    int refusedNavigations() const { return refusedNavigations_; }

protected:
    void dispatch_impl(std::function<void()> fn) override;
    void evaluate_impl(std::string_view script) override;
    Result<std::string> openFileDialog_impl(const OpenDialogOptions& options) override;
    void requestClose_impl() override;
    bool onWindowThread_impl() const override;

private:
    explicit GtkShell(WindowOptions options);
    std::optional<std::string> build();
    void buildWindow();
    std::optional<std::string> buildWebView();

    static void onUriScheme(WebKitURISchemeRequest* request, gpointer self);
    static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer self);
    static void onScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer self);
    static void onLoadChanged(WebKitWebView*, WebKitLoadEvent, gpointer self);
    static void onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);
    static gboolean onDeleteEvent(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean onKeyPress(GtkWidget*, GdkEventKey*, gpointer self);
    static gboolean onScroll(GtkWidget*, GdkEventScroll*, gpointer self);
    static gboolean onInterrupt(gpointer self);

    void showWindow();
    void centre();
    void startHookThread(const Hook& hook);

    WindowOptions options_;
    std::thread::id windowThread_;
    std::shared_ptr<Mailbox> mailbox_;
    std::shared_ptr<GtkContext> context_;
    ContextPtr contextHandle_;
    std::shared_ptr<const OperationTable> operations_;
    std::shared_ptr<const PageServer> pages_;
    std::unique_ptr<Bridge> bridge_;

    GObjectPtr<WebKitWebContext> webContext_;
    GtkWindow* window_ = nullptr;  // owned by GTK's toplevel list until finish()
    WebKitWebView* view_ = nullptr;  // owned by window_
    GMainLoop* loop_ = nullptr;
    guint signalSources_[2] = {0, 0};

    bool shown_ = false;
    bool quitRequested_ = false;
    bool finished_ = false;
    bool closing_ = false;
    int loadsFinished_ = 0;
    int refusedMessages_ = 0;
    int refusedNavigations_ = 0;
};

}  // namespace shell::gtk
