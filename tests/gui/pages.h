#pragma once

// What the page tests share: the program with a Controller that writes into a
// temporary folder and whose diagnostic lines the test reads, page helpers, a
// receiver of the test's own, and a driver for the real open-file dialog.
#include <gtest/gtest.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"

namespace guitest::pages {

// Collects the diagnostic lines that Controller would write to standard output.
class LogLines {
public:
    transfer::LogSink sink()
    {
        return [this](std::string_view line) {
            std::lock_guard lock(mutex);
            lines.emplace_back(line);
        };
    }
    std::vector<std::string> all() const
    {
        std::lock_guard lock(mutex);
        return lines;
    }
    std::size_t count() const
    {
        std::lock_guard lock(mutex);
        return lines.size();
    }
    bool contains(const std::string& line) const
    {
        std::lock_guard lock(mutex);
        for (const auto& l : lines)
            if (l == line) return true;
        return false;
    }
    // The port of the first start line ("开始监听8080端口..."), or 0.
    int listeningPort() const
    {
        static const std::regex start("^开始监听([0-9]+)端口\\.\\.\\.$");
        std::lock_guard lock(mutex);
        for (const auto& l : lines) {
            std::smatch m;
            if (std::regex_match(l, m, start)) return std::stoi(m[1]);
        }
        return 0;
    }
    std::string text() const
    {
        std::ostringstream out;
        for (const auto& l : all()) out << l << "\n";
        return out.str();
    }

private:
    mutable std::mutex mutex;
    std::vector<std::string> lines;
};

// App and a real Controller as main.cpp binds them, with received files going to
// `target` and diagnostic lines to `log`.
struct PagesProgram {
    TempDir target;
    LogLines log;
    App app;
    controllers::Controller controller{controllers::ControllerOptions{
        .targetFolder = target.path(), .log = log.sink(), .events = nullptr}};
    shell::WindowOptions options() { return windowOptions(app, controller); }
};

inline std::string quoted(const std::string& text) { return Json(text).dump(); }

inline std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// A shell on the main page with nothing saved, and the page helpers the tests share.
class PageTest : public testing::Test {
protected:
    void SetUp() override
    {
        shell = std::make_unique<ShellUnderTest>(program.options());
        ASSERT_TRUE(shell->waitForLoads(1));
        // Storage is shared by the tests of one process: start each from nothing saved.
        if (!shell->eval("return localStorage.length === 0;").get<bool>()) {
            shell->eval("localStorage.clear(); location.reload(); return true;");
            ASSERT_TRUE(shell->waitForLoads(2));
        }
    }

    // Runs a script that moves to another page and waits for that page's load.
    void navigate(const std::string& script, const std::string& expectedPath)
    {
        const int before = shell->shell().loadsFinished();
        shell->eval(script + "; return true;");
        ASSERT_TRUE(shell->waitForLoads(before + 1));
        EXPECT_EQ(path(), expectedPath);
    }
    std::string path() { return shell->eval("return location.pathname;").get<std::string>(); }
    void click(const std::string& id) { shell->eval("document.getElementById(" + quoted(id) + ").click(); return true;"); }
    // The text of the newest Layui brief message on the page, or "" when none is shown.
    std::string lastMessage()
    {
        return shell
            ->eval("const m = document.querySelectorAll('.layui-layer-msg .layui-layer-content');"
                   "return m.length ? m[m.length - 1].textContent : '';")
            .get<std::string>();
    }
    // Clicks `id` and returns the brief message it showed.
    std::string clickForMessage(const std::string& id)
    {
        return shell
            ->eval("document.querySelectorAll('.layui-layer-msg').forEach(e => e.remove());"
                   "document.getElementById(" + quoted(id) + ").click();"
                   "const m = document.querySelectorAll('.layui-layer-msg .layui-layer-content');"
                   "return m.length ? m[m.length - 1].textContent : '';")
            .get<std::string>();
    }
    // Types `text` into the address field and presses save; returns the message.
    std::string save(const std::string& text)
    {
        shell->eval("document.getElementById('ipPort').value = " + quoted(text) + "; return true;");
        return clickForMessage("save");
    }
    Json stored() { return shell->eval("return localStorage.getItem('ipPort');"); }
    Json pageVariable() { return shell->eval("return window.ipPort;"); }
    // Polls a script until it returns `expected` (the page may be busy loading).
    bool waitForScript(const std::string& body, const Json& expected, std::chrono::milliseconds timeout = 30s)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            ScriptResult r = shell->run(body, 5s);
            if (r.ok && r.value == expected) return true;
            waitUntil([] { return false; }, 20ms);
        }
        return false;
    }

    PagesProgram program;
    std::unique_ptr<ShellUnderTest> shell;
};

// A command run on a thread of its own while the main loop keeps spinning, so the
// windows it talks to can answer it.
inline int runCommand(const std::string& command, std::chrono::milliseconds timeout = 30s)
{
    std::atomic<bool> done{false};
    int status = -1;
    std::thread worker([&] {
        status = std::system(command.c_str());
        done = true;
    });
    waitUntil([&] { return done.load(); }, timeout);
    worker.join();
    return status;
}

// The open-file dialog of this process, once it is shown.
inline GtkWindow* fileDialog()
{
    GtkWindow* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next)
        if (GTK_IS_FILE_CHOOSER_DIALOG(w->data) && gtk_widget_get_mapped(GTK_WIDGET(w->data)))
            found = GTK_WINDOW(w->data);
    g_list_free(windows);
    return found;
}

inline bool waitForFileDialog(std::chrono::milliseconds timeout = 30s)
{
    return waitUntil([] { return fileDialog() != nullptr; }, timeout);
}

inline std::string xid(GtkWindow* window)
{
    return std::to_string(GDK_WINDOW_XID(gtk_widget_get_window(GTK_WIDGET(window))));
}

inline GtkEntry* focusedEntry(GtkWindow* window)
{
    GtkWidget* focus = gtk_window_get_focus(window);
    return (focus && GTK_IS_ENTRY(focus)) ? GTK_ENTRY(focus) : nullptr;
}

// Chooses `path` in the shown dialog as a user does with the keyboard: focus the
// dialog, ctrl+L for the location field, type the path, Return. Real key events
// through the X server (XTEST); GTK ignores events sent to a window directly.
inline void chooseInDialog(const std::filesystem::path& path)
{
    GtkWindow* dialog = fileDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(runCommand("xdotool windowfocus --sync " + xid(dialog)), 0);
    ASSERT_TRUE(waitUntil([&] { return gtk_window_has_toplevel_focus(dialog); }));
    ASSERT_EQ(runCommand("xdotool key --clearmodifiers ctrl+l"), 0);
    ASSERT_TRUE(waitUntil([&] { return focusedEntry(dialog) != nullptr; }));
    ASSERT_EQ(runCommand("xdotool type --delay 10 " + Json(path.string()).dump()), 0);
    GtkEntry* entry = focusedEntry(dialog);
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(waitUntil([&] { return path.string() == gtk_entry_get_text(entry); }, 10s))
        << "location field holds: " << gtk_entry_get_text(entry);
    // The chooser reads the folder in the background and takes the typed name only
    // once it has: Return before that is lost.
    const bool taken = waitUntil([&] {
        gchar* chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
        const bool same = chosen && path.string() == chosen;
        g_free(chosen);
        return same;
    }, 10s);
    ASSERT_TRUE(taken) << "the dialog did not take " << path;
    ASSERT_EQ(runCommand("xdotool key Return"), 0);
    ASSERT_TRUE(waitUntil([] { return fileDialog() == nullptr; }));
}

// Cancels the shown dialog with Escape.
inline void cancelDialog()
{
    GtkWindow* dialog = fileDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(runCommand("xdotool windowfocus --sync " + xid(dialog)), 0);
    ASSERT_TRUE(waitUntil([&] { return gtk_window_has_toplevel_focus(dialog); }));
    ASSERT_EQ(runCommand("xdotool key Escape"), 0);
    ASSERT_TRUE(waitUntil([] { return fileDialog() == nullptr; }));
}

}  // namespace guitest::pages
