// The built program as a user meets it: its window, and the ways it ends.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <functional>
#include <regex>
#include <thread>

#include "harness.h"
#include "program.h"

namespace guitest {
namespace {

// Polls `done` until it holds or 30 s pass.
bool waitFor(const std::function<bool()>& done)
{
    auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(20ms);  // polling the display, with a deadline
    }
    return true;
}

class ProgramRun : public testing::Test {
protected:
    void SetUp() override
    {
        if (programPath().empty()) GTEST_SKIP() << "this build has no parvelot executable";
    }

    std::unique_ptr<ChildProcess> start(std::map<std::string, std::string> env = {})
    {
        env.emplace("XDG_DATA_HOME", data.path().string());
        env.emplace("GSETTINGS_BACKEND", "memory");
        return std::make_unique<ChildProcess>(std::vector<std::string>{programPath()}, env);
    }

    TempDir data;
    Display display;
};

TEST_F(ProgramRun, OpensItsCentredWindowAtTheMinimumSize)
{
    auto program = start();
    Window w = display.waitForWindow(program->pid());
    ASSERT_NE(w, 0u) << program->stderrText();
    EXPECT_EQ(display.title(w), "Parvelot");
    Display::Geometry g = display.geometry(w);
    EXPECT_EQ(g.width, 420);
    EXPECT_EQ(g.height, 700);
    // Centred on the work area: the test display has no panels, so the whole screen.
    Screen* screen = DefaultScreenOfDisplay(display.get());
    EXPECT_EQ(g.x, WidthOfScreen(screen) / 2 - 420 / 2);
    EXPECT_EQ(g.y, HeightOfScreen(screen) / 2 - 700 / 2);
    XSizeHints hints = display.sizeHints(w);
    ASSERT_TRUE(hints.flags & PMinSize);
    EXPECT_EQ(hints.min_width, 420);
    EXPECT_EQ(hints.min_height, 700);
    EXPECT_FALSE(hints.flags & PMaxSize) << "the window must grow without limit";
}

TEST_F(ProgramRun, ACloseRequestEndsItWithStatusZero)
{
    auto program = start();
    Window w = display.waitForWindow(program->pid());
    ASSERT_NE(w, 0u) << program->stderrText();
    display.sendDeleteWindow(w);  // what the title bar's close button makes a window manager send
    std::optional<int> status = program->waitExit();
    ASSERT_TRUE(status) << program->signalText() << program->stderrText();
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(program->stderrText().find("ERR | "), std::string::npos) << program->stderrText();
}

TEST_F(ProgramRun, InterruptAndTerminateSignalsEndItWithStatusZero)
{
    for (int signal : {SIGINT, SIGTERM}) {
        auto program = start();
        ASSERT_NE(display.waitForWindow(program->pid()), 0u) << program->stderrText();
        kill(program->pid(), signal);
        std::optional<int> status = program->waitExit();
        ASSERT_TRUE(status) << strsignal(signal) << ": " << program->signalText() << program->stderrText();
        EXPECT_EQ(*status, 0);
        EXPECT_EQ(program->stderrText(), "\nCtrl+C detected. Shutting down...\n") << strsignal(signal);
    }
}

TEST_F(ProgramRun, WithoutADisplayItWritesADatedFatalLineAndEndsWithStatusOne)
{
    auto program = start({{"DISPLAY", ":65000"}, {"WAYLAND_DISPLAY", ""}});
    std::optional<int> status = program->waitExit();
    ASSERT_TRUE(status) << program->signalText();
    EXPECT_EQ(*status, 1);
    std::regex dated(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} cannot open display: :65000\n)");
    EXPECT_TRUE(std::regex_search(program->stderrText(), dated)) << program->stderrText();
}

TEST_F(ProgramRun, WhenTheWebViewProcessCrashesItSaysSoAndEndsWithStatus255)
{
    auto program = start();
    ASSERT_NE(display.waitForWindow(program->pid()), 0u) << program->stderrText();
    pid_t web = 0;
    for (const auto& [pid, name] : childrenOf(program->pid()))
        if (name.find("WebKitWebProc") != std::string::npos) web = pid;
    ASSERT_NE(web, 0) << "no web process among the program's children";
    kill(web, SIGKILL);  // the web process handles SIGSEGV itself
    Window box = display.waitForWindow(program->pid(), 30s, "Error");
    ASSERT_NE(box, 0u) << program->stderrText();
    display.sendDeleteWindow(box);  // dismiss the box
    std::optional<int> status = program->waitExit();
    ASSERT_TRUE(status) << program->signalText() << program->stderrText();
    EXPECT_EQ(*status, 255);
    EXPECT_EQ(program->stderrText(), "ERR | the web view process crashed\n");
}

// With a real window manager in the display: it keeps the window at its minimum
// size, and its close command ends the program.
TEST_F(ProgramRun, UnderAWindowManagerTheMinimumHoldsAndClosingEndsIt)
{
    ChildProcess wm({"/usr/bin/openbox", "--sm-disable"}, {});
    ASSERT_TRUE(waitFor([&] { return display.hasWindowManager(); })) << wm.stderrText();
    auto program = start();
    Window w = display.waitForWindow(program->pid());
    ASSERT_NE(w, 0u) << program->stderrText();
    std::string id = std::to_string(w);
    // Too narrow and taller: the height is granted, the width stays at the minimum.
    ASSERT_EQ(std::system(("xdotool windowsize " + id + " 200 800").c_str()), 0);
    ASSERT_TRUE(waitFor([&] { return display.geometry(w).height == 800; })) << display.geometry(w).height;
    EXPECT_EQ(display.geometry(w).width, 420);
    ASSERT_EQ(std::system("wmctrl -c Parvelot"), 0);
    std::optional<int> status = program->waitExit();
    ASSERT_TRUE(status) << program->signalText() << program->stderrText();
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(program->stderrText().find("ERR | "), std::string::npos) << program->stderrText();
}

}  // namespace
}  // namespace guitest
