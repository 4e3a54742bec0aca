#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "shell/binder.h"
#include "shell/context.h"
#include "shell/embedded.h"

namespace shell {

struct Colour {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
};

enum class LogLevel { trace = 1, debug = 2, info = 3, warning = 4, error = 5 };

enum class WindowStartState { normal, maximised, minimised, fullscreen };

using Hook = std::function<void(const ContextPtr&)>;
using CloseHook = std::function<bool(const ContextPtr&)>;  // true keeps the window open

// Settings that only the Windows backend reads.
struct WindowsOptions {
    bool webviewIsTransparent = false;
    bool windowIsTranslucent = false;
    bool disableWindowIcon = false;
    bool zoomFactorEnabled = false;  // zoom by keys and wheel
    bool webviewBrowserAcceleratorKeys = false;
    bool statusBarEnabled = false;
    bool swipeNavigationEnabled = false;
    bool fraudulentWebsiteDetection = false;
    std::string webviewUserDataPath;  // empty: the default folder
    std::string webviewBrowserPath;   // empty: the installed runtime
};

struct MacAboutInfo {
    std::string title;
    std::string message;
    EmbeddedTree icon;
};

// Settings that only a macOS backend would read; this program sets them and no
// backend of ours uses them.
struct MacOptions {
    bool titleBarDefault = true;
    bool hideToolbarSeparator = true;
    std::string appearance;
    bool webviewIsTransparent = false;
    bool windowIsTranslucent = false;
    MacAboutInfo about;
};

// Everything the entry point hands to the window shell.
struct WindowOptions {
    std::string title;
    int width = 1024;   // in units of 1/96 inch
    int height = 768;
    int minWidth = 0;
    int minHeight = 0;
    int maxWidth = 0;   // 0: no limit
    int maxHeight = 0;
    bool disableResize = false;
    bool fullscreen = false;
    bool frameless = false;
    bool startHidden = false;
    bool hideWindowOnClose = false;
    Colour backgroundColour;
    EmbeddedTree assets;           // the page tree
    EmbeddedTree icon;             // one PNG; the first file is used
    bool applicationMenu = false;  // no menu bar is ever built
    LogLevel logLevel = LogLevel::debug;  // not used: the production level applies
    LogLevel logLevelProduction = LogLevel::error;
    Hook onStartup;
    Hook onDomReady;
    CloseHook onBeforeClose;
    Hook onShutdown;
    WindowStartState windowStartState = WindowStartState::normal;
    std::vector<BoundObject> bind;  // App, then Controller
    WindowsOptions windows;
    MacOptions mac;
};

// Makes the sizes consistent: a minimum above a set maximum is lowered to it, and
// the size is raised to the minimum and lowered to a set maximum.
void normaliseSizes(WindowOptions& options);

}  // namespace shell
