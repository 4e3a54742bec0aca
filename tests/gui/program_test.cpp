// The built program as a user meets it: its window, and the ways it ends.
#include <gtest/gtest.h>

#include <signal.h>

#include <regex>

#include "harness.h"
#include "program.h"

namespace guitest {
namespace {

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

}  // namespace
}  // namespace guitest
