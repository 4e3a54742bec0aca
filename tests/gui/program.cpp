/*
 * Starts the program under test as a child process and watches it from outside, through its exit,
 * its standard error and its X windows. ChildProcess spawns the program with the current
 * environment plus any overrides, with standard error going into a pipe. drain() reads that pipe,
 * waitExit() reaps the child with a deadline, and the destructor kills and reaps a child that is
 * still running. Display holds one Xlib connection. Its methods find a process's viewable windows
 * by their _NET_WM_PID property, up to two levels below the root, and then read a window's title,
 * position, size hints and manager state, or ask it to close. childrenOf() reads /proc to list a
 * process's direct children.
 */
#include "program.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace guitest {

// The path comes from the PARVELOT_EXECUTABLE macro at build time; without that macro the result
// is an empty string.
std::string programPath()
{
#ifdef PARVELOT_EXECUTABLE
    return PARVELOT_EXECUTABLE;
#else
    return {};
#endif
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env)
{
    int fds[2];
    // With O_CLOEXEC both pipe ends close on exec, except the copy that dup2 makes on the child's
    // stderr, because dup2 clears that flag on the new descriptor.
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);

    // Inherited variables come first, and `env` then overrides any of the same name; an environ
    // entry without '=' is dropped. Being a map, the result is sorted by name and holds each name
    // once.
    std::map<std::string, std::string> merged;
    for (char** e = environ; *e; ++e) {
        std::string entry(*e);
        auto eq = entry.find('=');
        if (eq != std::string::npos) merged[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [k, v] : env) merged[k] = v;
    std::vector<std::string> envText;
    for (const auto& [k, v] : merged) envText.push_back(k + "=" + v);
    std::vector<char*> envp, args;
    for (auto& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    // The strings are copied so that data() gives the non-const char* that posix_spawn takes, and
    // they live until it returns. posix_spawn does no PATH search, so argv[0] must itself be a
    // usable path.
    std::vector<std::string> argvCopy = argv;
    for (auto& a : argvCopy) args.push_back(a.data());
    args.push_back(nullptr);

    int rc = posix_spawn(&child, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end so that a read returns end of file once every holder of the
    // write end has gone. errFd is set before the error check so that the failure path closes it.
    close(fds[1]);
    errFd = fds[0];
    if (rc != 0) {
        close(errFd);
        throw std::runtime_error(std::string("posix_spawn: ") + std::strerror(rc));
    }
}

ChildProcess::~ChildProcess()
{
    // A child that was never reaped by waitExit, including one that timed out, is killed with
    // SIGKILL and then reaped so that no zombie is left behind.
    if (!exited && child > 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    if (errFd >= 0) close(errFd);
}

void ChildProcess::drain(bool block)
{
    char buffer[4096];
    for (;;) {
        pollfd p{errFd, POLLIN, 0};
        // With block set, each poll waits at most 100 ms. The loop ends on timeout, on a poll
        // error, or when read returns 0 (end of file) or an error.
        if (poll(&p, 1, block ? 100 : 0) <= 0) return;
        ssize_t n = read(errFd, buffer, sizeof buffer);
        if (n <= 0) return;
        err.append(buffer, static_cast<std::size_t>(n));
    }
}

std::optional<int> ChildProcess::waitExit(std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    for (;;) {
        pid_t r = waitpid(child, &status, WNOHANG);
        if (r == child) break;
        if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
        // Draining while waiting also keeps a chatty child from stalling on a full pipe.
        drain(true);  // waits up to 100 ms for output, so this loop does not spin
    }
    exited = true;
    // The write end may live on in grandchildren (WebKit's helper processes) for a
    // moment; read what the program itself wrote.
    drain(false);
    // A child killed by a signal gives nullopt, like a timeout; callers tell the two apart through
    // deathBySignal, which holds strsignal's description of the signal.
    if (WIFSIGNALED(status)) {
        deathBySignal = strsignal(WTERMSIG(status));
        return std::nullopt;
    }
    return WEXITSTATUS(status);
}

const std::string& ChildProcess::stderrText()
{
    // The non-blocking drain adds whatever arrived since the last read. The returned reference
    // stays tied to `err`, which later drains extend.
    drain(false);
    return err;
}

Display::Display()
{
    // A null name means the DISPLAY environment variable chooses the server.
    display = XOpenDisplay(nullptr);
    if (!display) throw std::runtime_error("cannot open the test display");
}

Display::~Display()
{
    if (display) XCloseDisplay(display);
}

namespace {

// Reads only the first item of the property. The result is -1 when the property is missing, empty
// or not 32-bit; Xlib returns 32-bit items as longs, which is why the data is read as a long. For
// example, a _NET_WM_PID of 4321 gives 4321.
long cardinalProperty(::Display* d, Window w, const char* name)
{
    Atom atom = XInternAtom(d, name, False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    long value = -1;
    if (XGetWindowProperty(d, w, atom, 0, 1, False, AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
        data && count == 1 && format == 32)
        value = *reinterpret_cast<long*>(data);
    if (data) XFree(data);
    return value;
}

Window findIn(::Display* d, Window parent, pid_t pid, int depth)
{
    Window root, up, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, parent, &root, &up, &children, &count)) return 0;
    Window found = 0;
    // XQueryTree lists children bottom to top, so the lowest viewable match wins. A child that
    // does not match is searched in turn while depth remains.
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (cardinalProperty(d, children[i], "_NET_WM_PID") == pid && XGetWindowAttributes(d, children[i], &attributes) &&
            attributes.map_state == IsViewable)
            found = children[i];
        else if (depth > 0)
            found = findIn(d, children[i], pid, depth - 1);  // inside a window manager's frame
    }
    if (children) XFree(children);
    return found;
}

// Walks the same tree as findIn, but calls `visit` on every match instead of stopping at the first
// one.
void findAll(::Display* d, Window parent, pid_t pid, int depth, const std::function<void(Window)>& visit)
{
    Window root, up, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, parent, &root, &up, &children, &count)) return;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (cardinalProperty(d, children[i], "_NET_WM_PID") == pid && XGetWindowAttributes(d, children[i], &attributes) &&
            attributes.map_state == IsViewable)
            visit(children[i]);
        else if (depth > 0)
            findAll(d, children[i], pid, depth - 1, visit);
    }
    if (children) XFree(children);
}

}  // namespace

std::vector<std::pair<pid_t, std::string>> childrenOf(pid_t pid)
{
    std::vector<std::pair<pid_t, std::string>> out;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // pid (comm) state ppid ...; comm may hold spaces and parentheses.
        auto open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        char state;
        pid_t parent = 0;
        rest >> state >> parent;
        if (parent == pid) out.emplace_back(std::stoi(line.substr(0, open)), line.substr(open + 1, close - open - 1));
    }
    return out;
}

// Depth 2 from the root covers top-level windows, their children and their grandchildren. The
// result is 0 when nothing matches.
Window Display::findWindow(pid_t pid) { return findIn(display, DefaultRootWindow(display), pid, 2); }

Window Display::waitForWindow(pid_t pid, std::chrono::milliseconds timeout, const std::string& wanted)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // An empty `wanted` accepts any viewable window of the process; otherwise the WM_NAME must
        // equal it exactly. One check always runs before the deadline is tested, so a zero timeout
        // still looks once.
        if (wanted.empty()) {
            if (Window w = findWindow(pid)) return w;
        } else {
            Window found = 0;
            findAll(display, DefaultRootWindow(display), pid, 2, [&](Window w) {
                if (!found && title(w) == wanted) found = w;
            });
            if (found) return found;
        }
        if (std::chrono::steady_clock::now() > deadline) return 0;
        std::this_thread::sleep_for(20ms);  // polling the display for a condition, with a deadline
    }
}

std::string Display::title(Window w)
{
    XTextProperty text;
    std::string out;
    // The bytes are taken as stored, with no encoding conversion; a window without a name gives
    // "".
    if (XGetWMName(display, w, &text) && text.value) {
        out.assign(reinterpret_cast<char*>(text.value), text.nitems);
        XFree(text.value);
    }
    return out;
}

Display::Geometry Display::geometry(Window w)
{
    XWindowAttributes attributes;
    XGetWindowAttributes(display, w, &attributes);
    Window child;
    int x = 0, y = 0;
    // Translating the origin to root coordinates gives the position on the screen, even when a
    // window manager's frame holds the window.
    XTranslateCoordinates(display, w, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}

XSizeHints Display::sizeHints(Window w)
{
    // Zeroed so that the fields read 0 wherever the call writes nothing.
    XSizeHints hints{};
    long supplied = 0;
    XGetWMNormalHints(display, w, &hints, &supplied);
    return hints;
}

// Sends the same close request a window manager sends when the user closes a window. With an empty
// event mask, XSendEvent delivers it to the client that created the window. XFlush pushes it out
// of Xlib's request buffer at once.
void Display::sendDeleteWindow(Window w)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, w, False, NoEventMask, &event);
    XFlush(display);
}

bool Display::hasWindowManager()
{
    // EWMH window managers set this property on the root window; -1 from cardinalProperty means it
    // is absent.
    return cardinalProperty(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK") != -1;
}

}  // namespace guitest
