#pragma once

// Runs the built `parvelot` executable as a child process in the test's display
// and looks at its window through Xlib, as a window manager or user would.
#include <sys/types.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace guitest {

using namespace std::chrono_literals;

// The path of the program under test, or empty when this build has none.
std::string programPath();

// The processes whose parent is `pid`, with their command names.
std::vector<std::pair<pid_t, std::string>> childrenOf(pid_t pid);

class ChildProcess {
public:
    // Starts `argv` with `env` added to the environment; standard error goes to a pipe.
    ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env);
    ~ChildProcess();  // kills the process if it still runs
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return child; }
    // Waits for the exit; its status (255 for exit(-1)), or nothing on a timeout or a
    // death by signal (described in signalText()).
    std::optional<int> waitExit(std::chrono::milliseconds timeout = 30s);
    // Standard error as written so far (all of it after waitExit()).
    const std::string& stderrText();
    std::string signalText() const { return deathBySignal; }

private:
    void drain(bool block);
    pid_t child = -1;
    int errFd = -1;
    bool exited = false;
    std::string err;
    std::string deathBySignal;
};

// A connection to the test's display.
class Display {
public:
    Display();
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;
    ::Display* get() const { return display; }

    // The mapped top-level window of process `pid` (by _NET_WM_PID), or 0.
    Window findWindow(pid_t pid);
    // Waits until `pid` has a mapped top-level window (with that title, if given).
    Window waitForWindow(pid_t pid, std::chrono::milliseconds timeout = 30s, const std::string& title = {});
    std::string title(Window w);
    // Position on the screen and size of the window's client area.
    struct Geometry {
        int x = 0, y = 0, width = 0, height = 0;
    };
    Geometry geometry(Window w);
    // The size limits the window asks its window manager for.
    XSizeHints sizeHints(Window w);
    // The ICCCM close request a window manager sends for the title bar's close button.
    void sendDeleteWindow(Window w);
    bool hasWindowManager();

private:
    ::Display* display = nullptr;
};

}  // namespace guitest
