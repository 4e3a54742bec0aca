/*
 * Builds and runs the Linux window: a GTK window holding a WebKitGTK web view whose custom scheme
 * is answered from the page server, with a script-message channel feeding the bridge. create()
 * builds the operation table, the page server, the bridge, the window and the web view, in that
 * order. It then starts navigating to the start address and leaves the window hidden until the
 * first load finishes. Work from other threads reaches the shell only through runOnMainThread and
 * the shared Mailbox, whose pointer the destructor clears so that late work is dropped. Closing
 * goes through requestClose, which only stops the loop; finish() then destroys the window and runs
 * the shutdown hook.
 */
#include "shell/gtk/gtk_shell.h"

#include <glib-unix.h>
#include <libsoup/soup.h>

#include <condition_variable>
#include <csignal>
#include <mutex>

#include "shell/gtk/file_dialog.h"
#include "shell/gtk/gtk_context.h"
#include "shell/gtk/main_thread.h"
#include "shell/log.h"
#include "shell/origin.h"

namespace shell::gtk {
namespace {

// The running executable's file name: the web view data folder is named after it.
std::string executableName()
{
    // /proc/self/exe resolves to the real executable even when the program was started through a
    // link or with a different argv[0].
    GCharPtr target(g_file_read_link("/proc/self/exe", nullptr));
    if (target) {
        GCharPtr base(g_path_get_basename(target.get()));
        return base.get();
    }
    // Falls back to the program name GLib holds, then to a fixed name, so the data folder always
    // has one.
    const char* prg = g_get_prgname();
    return prg ? prg : "parvelot";
}

GdkPixbuf* loadPng(std::string_view bytes)
{
    if (bytes.empty()) return nullptr;
    GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type("png", nullptr));
    if (!loader) return nullptr;
    // The result of write is kept but close still runs, because the loader must be closed even
    // when writing failed.
    bool ok = gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(bytes.data()), bytes.size(),
                                      nullptr);
    // close finishes decoding; only when both steps succeed is the picture used.
    ok = gdk_pixbuf_loader_close(loader.get(), nullptr) && ok;
    if (!ok) return nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
    // The pixbuf belongs to the loader, which is released on return, so the caller gets its own
    // reference.
    return pixbuf ? static_cast<GdkPixbuf*>(g_object_ref(pixbuf)) : nullptr;
}

void finishRequest(WebKitURISchemeRequest* request, const PageResponse& page)
{
    // g_bytes_new copies the body, so the stream does not depend on `page` living on after this
    // call.
    GBytes* bytes = g_bytes_new(page.body.data(), page.body.size());
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
    // The memory stream holds its own reference to the bytes; this one can go.
    g_bytes_unref(bytes);
    GObjectPtr<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(page.body.size())));
    webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(page.status),
                                          page.reason.empty() ? nullptr : page.reason.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    bool hasType = false;
    for (const auto& [name, value] : page.headers) {
        if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0) hasType = true;
        soup_message_headers_append(headers, name.c_str(), value.c_str());
    }
    // fetch() and the module and stylesheet checks read the type from the headers.
    if (!hasType && !page.contentType.empty())
        soup_message_headers_append(headers, "Content-Type", page.contentType.c_str());
    // Replaced rather than appended, so the program's policy is the only one, whatever the page's
    // own headers carried.
    soup_message_headers_replace(headers, "Content-Security-Policy", std::string(kContentSecurityPolicy).c_str());
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
    // Set on the response as well as in the headers, for WebKit's own use of the type.
    if (!page.contentType.empty()) webkit_uri_scheme_response_set_content_type(response.get(), page.contentType.c_str());
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

const char* terminationText(WebKitWebProcessTerminationReason reason)
{
    switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED: return "crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT: return "exceeded its memory limit";
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API: return "was terminated by the program";
    }
    // Reached for any reason value not listed above.
    return "ended";
}

}  // namespace

// The constructor is private, so create is the only way to get a shell, and every returned shell
// has been fully built.
Result<std::unique_ptr<GtkShell>> GtkShell::create(WindowOptions options)
{
    std::unique_ptr<GtkShell> shell(new GtkShell(std::move(options)));
    if (auto error = shell->build()) return Result<std::unique_ptr<GtkShell>>::fail(*error);
    return Result<std::unique_ptr<GtkShell>>::ok(std::move(shell));
}

// The creating thread is recorded as the window thread, so create must run on the thread that
// later runs the loop.
GtkShell::GtkShell(WindowOptions options)
    : options_(std::move(options)), windowThread_(std::this_thread::get_id()), mailbox_(std::make_shared<Mailbox>())
{
    // contextHandle_ is the same GtkContext seen through the base ContextPtr that the hooks
    // receive.
    mailbox_->shell = this;
    context_ = std::make_shared<GtkContext>(this);
    contextHandle_ = context_;
}

GtkShell::~GtkShell()
{
    // Detaching first makes hook threads still holding the context get an error instead of
    // reaching this object.
    context_->detach();
    // Functions already queued for the window thread check this pointer and are dropped from now
    // on.
    mailbox_->shell = nullptr;
    for (guint& source : signalSources_)
        if (source) g_source_remove(std::exchange(source, 0));
    if (window_) {
        gtk_widget_destroy(GTK_WIDGET(window_));
        window_ = nullptr;
        view_ = nullptr;
    }
}

const ContextPtr& GtkShell::context() const { return contextHandle_; }

std::optional<std::string> GtkShell::build()
{
    // Sizes are normalised before anything reads them, since the window geometry and centring use
    // them.
    normaliseSizes(options_);

    // The operation table comes first: the page server's runtime script is generated from it, and
    // the bridge dispatches through it.
    auto table = OperationTable::create(options_.bind);
    if (!table) return "Error during binding: " + *table.error;
    operations_ = std::make_shared<const OperationTable>(std::move(table.value));

    auto server = PageServer::create(options_.assets, ipcScript(), runtimeScript(*operations_));
    if (!server) return *server.error;
    pages_ = std::make_shared<const PageServer>(std::move(server.value));

    // The bridge may send scripts from any thread; each is queued to the window thread and
    // evaluated only if the shell still exists.
    bridge_ = std::make_unique<Bridge>(operations_, [mailbox = mailbox_](std::string script) {
        runOnMainThread([mailbox, script = std::move(script)]() {
            if (mailbox->shell) mailbox->shell->evaluate(script);
        });
    });

    // The window must exist before the web view, which is added into it.
    buildWindow();
    return buildWebView();
}

void GtkShell::buildWindow()
{
    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(window_, options_.title.c_str());
    gtk_window_set_default_size(window_, options_.width, options_.height);
    GdkGeometry geometry{};
    int hints = 0;
    // A minimum is set if either side is positive; the other side then stays at zero.
    if (options_.minWidth > 0 || options_.minHeight > 0) {
        geometry.min_width = options_.minWidth;
        geometry.min_height = options_.minHeight;
        hints |= GDK_HINT_MIN_SIZE;
    }
    // A maximum is only applied when both sides are positive, since a zero side would otherwise
    // cap the window at nothing.
    if (options_.maxWidth > 0 && options_.maxHeight > 0) {
        geometry.max_width = options_.maxWidth;
        geometry.max_height = options_.maxHeight;
        hints |= GDK_HINT_MAX_SIZE;
    }
    if (hints) gtk_window_set_geometry_hints(window_, nullptr, &geometry, static_cast<GdkWindowHints>(hints));
    // Only the first icon entry is used, and a broken picture is logged rather than failing
    // start-up.
    gtk_window_set_resizable(window_, !options_.disableResize);
    gtk_window_set_decorated(window_, !options_.frameless);

    if (!options_.icon.empty()) {
        GObjectPtr<GdkPixbuf> icon(loadPng(options_.icon.front().bytes));
        if (icon) gtk_window_set_icon(window_, icon.get());
        else logError("the window icon is not a readable PNG picture");
    }

    // The window's own background, seen wherever the web view paints nothing.
    const Colour& c = options_.backgroundColour;
    GObjectPtr<GtkCssProvider> css(gtk_css_provider_new());
    // CSS takes alpha as a fraction, so the byte is scaled: an alpha of 255 gives 1, and 128 gives
    // about 0.502.
    std::string rule = "window { background-color: rgba(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," +
                       std::to_string(c.b) + "," + std::to_string(c.a / 255.0) + "); }";
    gtk_css_provider_load_from_data(css.get(), rule.c_str(), -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window_)),
                                   GTK_STYLE_PROVIDER(css.get()), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);

    g_signal_connect(window_, "delete-event", G_CALLBACK(onDeleteEvent), this);
    // Centring uses the default size, so it is done after that size is set.
    centre();
}

std::optional<std::string> GtkShell::buildWebView()
{
    // Data, page-local storage included, stays in a folder named like the
    // executable file in the user's data folder: shared by copies of one file.
    std::string name = executableName();
    GCharPtr dataDir(g_build_filename(g_get_user_data_dir(), name.c_str(), nullptr));
    GCharPtr cacheDir(g_build_filename(dataDir.get(), "cache", nullptr));
    // Local storage, cookies and caches live under dataDir; the cache gets its own subfolder.
    GObjectPtr<WebKitWebsiteDataManager> data(webkit_website_data_manager_new(
        "base-data-directory", dataDir.get(), "base-cache-directory", cacheDir.get(), nullptr));
    if (!data) return std::string("Creating the web view's data manager failed");
    webContext_.reset(webkit_web_context_new_with_website_data_manager(data.get()));
    if (!webContext_) return std::string("Creating the web view's context failed");

    std::string scheme(kScheme);
    // Every request on the program's scheme goes to onUriScheme with this shell as its data.
    webkit_web_context_register_uri_scheme(webContext_.get(), scheme.c_str(), onUriScheme, this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(webContext_.get());
    // Marked secure and CORS-enabled so pages on the scheme get the features and fetch behaviour
    // of a secure origin.
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());

    GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
    // The handler is connected before the channel is registered, so that no message arrives
    // without a receiver.
    std::string signal = "script-message-received::" + std::string(kMessageChannel);
    g_signal_connect(content.get(), signal.c_str(), G_CALLBACK(onScriptMessage), this);
    if (!webkit_user_content_manager_register_script_message_handler(content.get(),
                                                                      std::string(kMessageChannel).c_str()))
        return std::string("Registering the script message handler failed");

    GtkWidget* widget = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", webContext_.get(),
                                                "user-content-manager", content.get(), nullptr));
    if (!widget) return std::string("Creating the web view failed");
    view_ = WEBKIT_WEB_VIEW(widget);

    WebKitSettings* settings = webkit_web_view_get_settings(view_);
    // Developer tools, swipe navigation, script-opened windows and console echo are all off.
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, FALSE);

    const Colour& c = options_.backgroundColour;
    // Bytes 0–255 become GDK's 0–1 range, matching the window's CSS background so resizes show one
    // colour.
    GdkRGBA background{c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0};
    webkit_web_view_set_background_color(view_, &background);

    g_signal_connect(view_, "decide-policy", G_CALLBACK(onDecidePolicy), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(onLoadChanged), this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(onWebProcessTerminated), this);
    // No right-click menu, anywhere.
    g_signal_connect(view_, "context-menu", G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                                           WebKitHitTestResult*, gpointer) -> gboolean { return TRUE; }),
                     nullptr);
    g_signal_connect(view_, "key-press-event", G_CALLBACK(onKeyPress), this);
    g_signal_connect(view_, "scroll-event", G_CALLBACK(onScroll), this);

    gtk_container_add(GTK_CONTAINER(window_), widget);
    gtk_widget_show(widget);
    gtk_widget_grab_focus(widget);  // the web view has the keyboard whenever the window has it

    // Only the start address is loaded; decide-policy then keeps navigation within the program's
    // origin.
    webkit_web_view_load_uri(view_, std::string(kStartAddress).c_str());
    return std::nullopt;
}

void GtkShell::centre()
{
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
    // When there is no primary monitor the first is used; with no monitor at all the window stays
    // where GTK puts it.
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (!monitor) monitor = gdk_display_get_monitor(display, 0);
    if (!monitor) return;
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    int width = 0, height = 0;
    gtk_window_get_default_size(window_, &width, &height);
    // Works from the work area: a 1920×1040 area at (0,0) and a 1024×768 window give (448,136).
    gtk_window_move(window_, area.x + area.width / 2 - width / 2, area.y + area.height / 2 - height / 2);
}

void GtkShell::start(bool watchSignals)
{
    if (watchSignals) {
        // The source ids are kept so finish and the destructor can remove the watches.
        signalSources_[0] = g_unix_signal_add(SIGINT, onInterrupt, this);
        signalSources_[1] = g_unix_signal_add(SIGTERM, onInterrupt, this);
    }
    // The start-up hook runs on its own thread, so it may block without stalling the window.
    startHookThread(options_.onStartup);
}

void GtkShell::runLoop()
{
    // A close allowed before the loop starts (during start-up, say) means no loop is run at all.
    if (quitRequested_) return;
    loop_ = g_main_loop_new(nullptr, FALSE);
    g_main_loop_run(loop_);
    g_main_loop_unref(loop_);
    loop_ = nullptr;
}

void GtkShell::finish()
{
    // A second call does nothing, so neither the shutdown hook nor the destroy runs twice.
    if (finished_) return;
    finished_ = true;
    for (guint& source : signalSources_)
        if (source) g_source_remove(std::exchange(source, 0));
    // The window is gone before the shutdown hook runs, so the hook's dialog calls fail through
    // the detached context rather than showing a dialog.
    if (window_) {
        gtk_widget_destroy(GTK_WIDGET(window_));
        window_ = nullptr;
        view_ = nullptr;
    }
    if (options_.onShutdown) {
        // The shutdown hook runs on the calling thread and must return before finish does; only
        // std::exception is caught here.
        try {
            options_.onShutdown(contextHandle_);
        } catch (const std::exception& e) {
            logError(std::string("the shutdown hook failed: ") + e.what());
        }
    }
}

void GtkShell::startHookThread(const Hook& hook)
{
    if (!hook) return;
    // The thread keeps its own copies of the hook and the context handle, so the context outlives
    // the shell if the hook is still running.
    std::thread([hook, ctx = contextHandle_]() {
        try {
            hook(ctx);
        } catch (const std::exception& e) {
            logError(std::string("a lifecycle hook failed: ") + e.what());
        } catch (...) {
            logError("a lifecycle hook failed");
        }
    }).detach();
}

void GtkShell::showWindow()
{
    // Runs once, however many loads finish.
    if (shown_ || !window_) return;
    shown_ = true;
    switch (options_.windowStartState) {
    case WindowStartState::maximised: gtk_window_maximize(window_); break;
    case WindowStartState::minimised: gtk_window_iconify(window_); break;
    case WindowStartState::fullscreen: gtk_window_fullscreen(window_); break;
    case WindowStartState::normal: break;
    }
    // The fullscreen option applies on top of any start state, so a maximised start can still end
    // fullscreen.
    if (options_.fullscreen) gtk_window_fullscreen(window_);
    gtk_widget_show(GTK_WIDGET(window_));
    gtk_window_present(window_);
}

void GtkShell::dispatch_impl(std::function<void()> fn)
{
    runOnMainThread([mailbox = mailbox_, fn = std::move(fn)]() {
        // Functions queued after the shell is destroyed are dropped, not run against a dead
        // window.
        if (mailbox->shell) fn();
    });
}

void GtkShell::evaluate_impl(std::string_view script)
{
    if (!view_) return;
    // The length is passed, so the script need not end in a NUL; any result or error is ignored.
    webkit_web_view_evaluate_javascript(view_, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
}

// The calling thread waits until the window thread answers. The Guard holds the only fallback
// answer: it is shared by the queued function and the dialog's callback. When the last of these
// lets go without answering (no shell, no window, the queued function dropped), its destructor
// answers with an error. Waiter::set keeps only the first answer, so the real result wins over the
// Guard's.
Result<std::string> GtkShell::openFileDialog_impl(const OpenDialogOptions& options)
{
    struct Waiter {
        std::mutex mutex;
        std::condition_variable ready;
        std::optional<Result<std::string>> result;
        void set(Result<std::string> r)
        {
            std::lock_guard lock(mutex);
            if (!result) result = std::move(r);
            ready.notify_all();
        }
    };
    auto waiter = std::make_shared<Waiter>();
    // Answers once even if the window is gone before the dialog could open.
    struct Guard {
        explicit Guard(std::shared_ptr<Waiter> w) : waiter(std::move(w)) {}
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        ~Guard() { waiter->set(Result<std::string>::fail("the window is closed")); }
        std::shared_ptr<Waiter> waiter;
    };
    auto guard = std::make_shared<Guard>(waiter);
    runOnMainThread([mailbox = mailbox_, guard, options]() {
        GtkShell* shell = mailbox->shell;
        if (!shell || !shell->window_) return;
        showOpenFileDialog(shell->window_, options,
                           [guard](Result<std::string> r) { guard->waiter->set(std::move(r)); });
    });
    // The caller's reference is dropped before waiting; otherwise the Guard could never be
    // destroyed here, and a dropped request would never be answered.
    guard.reset();
    std::unique_lock lock(waiter->mutex);
    // The predicate also covers an answer that came before the wait began, and any spurious
    // wakeups.
    waiter->ready.wait(lock, [&] { return waiter->result.has_value(); });
    return std::move(*waiter->result);
}

void GtkShell::requestClose_impl()
{
    // Once a close is allowed, later requests do nothing and the before-close hook is not asked
    // again.
    if (quitRequested_) return;
    bool keepOpen = false;
    if (options_.onBeforeClose) {
        try {
            // True from the hook keeps the window open; a throwing hook leaves keepOpen false, so
            // the close goes ahead.
            keepOpen = options_.onBeforeClose(contextHandle_);
        } catch (const std::exception& e) {
            logError(std::string("the before-close hook failed: ") + e.what());
        }
    }
    if (keepOpen) return;
    quitRequested_ = true;
    // Before the loop runs there is nothing to stop; runLoop then sees quitRequested_ and returns
    // at once.
    if (loop_) g_main_loop_quit(loop_);
}

bool GtkShell::onWindowThread_impl() const { return std::this_thread::get_id() == windowThread_; }

void GtkShell::onUriScheme(WebKitURISchemeRequest* request, gpointer data)
{
    auto* self = static_cast<GtkShell*>(data);
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    const char* path = webkit_uri_scheme_request_get_path(request);
    // Requests not on the program's own origin get a 404 straight away, on the main thread,
    // without the page server.
    if (!uri || !isOwnOrigin(uri)) {
        PageResponse refused{404, "Not Found", "text/plain; charset=utf-8", {}, {}};
        finishRequest(request, refused);
        return;
    }
    // Each request is answered on a thread of its own; WebKit gets the answer on
    // the main thread.
    std::shared_ptr<WebKitURISchemeRequest> held(static_cast<WebKitURISchemeRequest*>(g_object_ref(request)),
                                                 [](WebKitURISchemeRequest* r) { g_object_unref(r); });
    // The request is referenced so that it outlives this callback, and the page server is shared
    // so that it outlives the shell. Shared pointers keep both lambdas copyable, as std::function
    // requires. A missing method counts as GET, and an empty path as "/".
    std::thread([pages = self->pages_, held = std::move(held), method = std::string(method ? method : "GET"),
                 path = std::string(path && *path ? path : "/")]() mutable {
        auto response = std::make_shared<PageResponse>(pages->serve(method, path));
        runOnMainThread([held = std::move(held), response]() { finishRequest(held.get(), *response); });
    }).detach();
}

gboolean GtkShell::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                  gpointer data)
{
    auto* self = static_cast<GtkShell*>(data);
    // Window-opening requests are refused whatever their target, and counted with the other
    // refused navigations.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        ++self->refusedNavigations_;
        webkit_policy_decision_ignore(decision);  // the program has one window
        return TRUE;
    }
    // Other decisions, such as responses, are left to WebKit's default handling.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // Only the program's own pages may be shown, in the window or in a frame: no
    // other page may ever reach the bridge.
    if (uri && isOwnOrigin(uri)) return FALSE;
    ++self->refusedNavigations_;
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

void GtkShell::onScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* message, gpointer data)
{
    auto* self = static_cast<GtkShell*>(data);
    // The check is made against the view's current address; with no page loaded, every message is
    // refused.
    const char* uri = self->view_ ? webkit_web_view_get_uri(self->view_) : nullptr;
    if (!uri || !isOwnOrigin(uri)) {
        ++self->refusedMessages_;
        logError(std::string("bridge: refused a message from a page that is not the program's: ") +
                 (uri ? uri : "(none)"));
        return;
    }
    JSCValue* value = webkit_javascript_result_get_js_value(message);
    // The bridge only takes strings; any other value is logged and dropped.
    if (!value || !jsc_value_is_string(value)) {
        logError("bridge: dropped a message that is not a call");
        return;
    }
    GCharPtr text(jsc_value_to_string(value));
    self->bridge_->receive(text.get());
}

void GtkShell::onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data)
{
    auto* self = static_cast<GtkShell*>(data);
    // Every finished load counts, reloads included, and each one starts the DOM-ready hook again.
    if (event != WEBKIT_LOAD_FINISHED) return;
    ++self->loadsFinished_;
    self->startHookThread(self->options_.onDomReady);
    // Hidden until the first page load completes, whether it succeeded or not.
    if (!self->options_.startHidden) self->showWindow();
}

void GtkShell::onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data)
{
    auto* self = static_cast<GtkShell*>(data);
    logError(std::string("the web view process ") + terminationText(reason));
    // An ending the program asked for is only logged; any other ending shows a modal error box.
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
    GtkWidget* box = gtk_message_dialog_new(self->window_, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s",
                                            "The web view process crashed and the application needs to be restarted.");
    gtk_window_set_title(GTK_WINDOW(box), "Error");
    // Any answer to the box, closing it included, ends the process with status 255.
    g_signal_connect(box, "response", G_CALLBACK(+[](GtkDialog*, gint, gpointer) { exitProcess(255); }), nullptr);
    gtk_widget_show(box);
    gtk_window_present(GTK_WINDOW(box));
}

gboolean GtkShell::onDeleteEvent(GtkWidget*, GdkEvent*, gpointer data)
{
    // The request alone never destroys the window: the close sequence does.
    static_cast<GtkShell*>(data)->requestClose();
    // TRUE stops GTK's default handler, which would destroy the window; the window stays until
    // finish.
    return TRUE;
}

gboolean GtkShell::onKeyPress(GtkWidget*, GdkEventKey* event, gpointer)
{
    // Without Ctrl, every key goes to the page.
    if (!(event->state & GDK_CONTROL_MASK)) return FALSE;
    switch (event->keyval) {
    case GDK_KEY_plus:
    case GDK_KEY_equal:
    case GDK_KEY_minus:
    case GDK_KEY_0:
    case GDK_KEY_KP_Add:
    case GDK_KEY_KP_Subtract:
    case GDK_KEY_KP_0:
        return TRUE;  // no zoom by keys
    default:
        return FALSE;
    }
}

gboolean GtkShell::onScroll(GtkWidget*, GdkEventScroll* event, gpointer)
{
    // Every scroll with Ctrl held is swallowed, not just zooming; plain scrolling reaches the
    // page.
    return (event->state & GDK_CONTROL_MASK) ? TRUE : FALSE;  // no zoom by wheel
}

gboolean GtkShell::onInterrupt(gpointer data)
{
    writeStderr("\nCtrl+C detected. Shutting down...\n");
    static_cast<GtkShell*>(data)->requestClose();
    // The watch stays in place, so another signal asks to close again; that second request is
    // ignored if a close was already allowed.
    return G_SOURCE_CONTINUE;
}

}  // namespace shell::gtk
