/*
 * Implements the window-test harness on top of GLib's default main context. waitUntil turns that
 * loop until a condition holds. ShellUnderTest starts a GTK shell, tears it down, and runs page
 * scripts through WebKit's asynchronous JavaScript call. run() wraps the body in an async function
 * and returns its JSON-stringified value, using waitUntil because WebKit delivers the result only
 * as the loop turns. eval() is run() that also records a test failure on error.
 */
#include "harness.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace guitest {

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    // A short tick wakes the loop so conditions set by other threads are seen.
    guint tick = g_timeout_add(5, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    bool held = false;
    while (!(held = done()) && std::chrono::steady_clock::now() < deadline) g_main_context_iteration(nullptr, TRUE);
    g_source_remove(tick);
    return held;
}

ShellUnderTest::ShellUnderTest(shell::WindowOptions options)
{
    auto created = shell::gtk::GtkShell::create(std::move(options));
    if (!created) throw std::runtime_error("the shell did not start: " + *created.error);
    window = std::move(created.value);
    window->start(false);
}

ShellUnderTest::~ShellUnderTest()
{
    if (!window) return;
    window->finish();
    window.reset();
    // Let WebKit finish tearing the view down before the next shell starts.
    for (int i = 0; i < 100 && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
}

bool ShellUnderTest::waitForLoads(int count, std::chrono::milliseconds timeout)
{
    // Both conditions must hold, so a test never acts on a window that has loaded but is not yet
    // shown.
    return waitUntil([&] { return window->loadsFinished() >= count && window->shown(); }, timeout);
}

namespace {

struct Pending {
    bool done = false;
    ScriptResult result;
};

void onScriptDone(GObject* source, GAsyncResult* res, gpointer data)
{
    auto* pending = static_cast<Pending*>(data);
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), res, &error);
    if (!value) {
        pending->result.error = error ? error->message : "unknown script error";
        if (error) g_error_free(error);
    } else {
        char* text = jsc_value_to_string(value);
        pending->result.ok = true;
        // The script returns JSON.stringify output, so the text is parsed back; parse errors give
        // a discarded value instead of throwing, and a null text becomes JSON null.
        pending->result.value = Json::parse(text ? text : "null", nullptr, false);
        g_free(text);
        g_object_unref(value);
    }
    pending->done = true;
}

}  // namespace

ScriptResult ShellUnderTest::run(const std::string& body, std::chrono::milliseconds timeout)
{
    // An async function makes await and return work; undefined is mapped to null because
    // JSON.stringify(undefined) yields no string.
    std::string wrapped = "const value = await (async () => {\n" + body +
                          "\n})();\nreturn JSON.stringify(value === undefined ? null : value);";
    auto pending = std::make_shared<Pending>();
    // The callback may come after a timeout: it keeps its own reference.
    auto* keep = new std::shared_ptr<Pending>(pending);
    webkit_web_view_call_async_javascript_function(
        view(), wrapped.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* res, gpointer data) {
            auto* held = static_cast<std::shared_ptr<Pending>*>(data);
            onScriptDone(source, res, held->get());
            delete held;
        },
        keep);
    if (!waitUntil([&] { return pending->done; }, timeout)) return ScriptResult{false, nullptr, "timed out"};
    return pending->result;
}

Json ShellUnderTest::eval(const std::string& body, std::chrono::milliseconds timeout)
{
    ScriptResult r = run(body, timeout);
    EXPECT_TRUE(r.ok) << "script failed: " << r.error << "\n" << body;
    return r.value;
}

}  // namespace guitest
