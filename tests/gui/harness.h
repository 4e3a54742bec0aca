#pragma once

// Runs the real shell (GTK window + WebKitGTK web view) inside the test process
// and drives its pages by JavaScript. See README.md.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app.h"
#include "controllers/controller.h"
#include "shell/gtk/gtk_shell.h"
#include "shell/window_options.h"
#include "temp_dir.h"

// main.cpp's window settings (main.cpp is compiled into the test without its main()).
shell::WindowOptions windowOptions(App& app, controllers::Controller& controller);

namespace guitest {

using Json = nlohmann::json;
using namespace std::chrono_literals;

// A fresh folder under the system's temporary folder, removed with the object.
using testing_support::TempDir;

// Spins the main loop until `done()` holds or `timeout` passes; true when it holds.
// Other threads' work is noticed within a few milliseconds.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 30s);

// The outcome of a script: its value as JSON, or the script error's text.
struct ScriptResult {
    bool ok = false;
    Json value;
    std::string error;
};

// One shell with its window and web view, started like the program starts it
// (without the signal watch). Destroying it closes the window.
class ShellUnderTest {
public:
    explicit ShellUnderTest(shell::WindowOptions options);
    ~ShellUnderTest();

    // Waits until `count` page loads have completed (the window is shown after the first).
    bool waitForLoads(int count = 1, std::chrono::milliseconds timeout = 30s);

    // Runs `body` as the body of an async function in the loaded page and waits for
    // it; `return` gives the value (anything JSON can carry), `await` works.
    ScriptResult run(const std::string& body, std::chrono::milliseconds timeout = 30s);
    // Like run(), failing the current test on a script error; returns the value.
    Json eval(const std::string& body, std::chrono::milliseconds timeout = 30s);

    shell::gtk::GtkShell& shell() { return *window; }
    WebKitWebView* view() { return window->webView(); }
    GtkWindow* gtkWindow() { return window->window(); }

private:
    std::unique_ptr<shell::gtk::GtkShell> window;
};

// The program's own settings and objects (main.cpp's record), ready to start.
struct Program {
    App app;
    controllers::Controller controller;
    shell::WindowOptions options() { return windowOptions(app, controller); }
};

}  // namespace guitest
