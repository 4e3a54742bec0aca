/*
 * Tests Console and ProgressDisplay by pointing both console streams at non-blocking pipes and
 * comparing the exact bytes written. A FakeClock supplies time, so redraw throttling, rates and
 * remaining time are deterministic.
 */
#include "cli/progress.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "cli/console.h"

namespace cli {
namespace {

using Clock = ProgressDisplay::Clock;
using namespace std::chrono_literals;

// Both console streams go into pipes the test reads back.
struct Pipes {
    int out[2];
    int err[2];
    Pipes()
    {
        // O_NONBLOCK makes drain's read stop with an error once the pipe is empty instead of
        // blocking, so each drain returns only what was written since the previous one.
        EXPECT_EQ(::pipe2(out, O_NONBLOCK), 0);
        EXPECT_EQ(::pipe2(err, O_NONBLOCK), 0);
    }
    ~Pipes()
    {
        for (int fd : {out[0], out[1], err[0], err[1]}) ::close(fd);
    }
    static std::string drain(int fd)
    {
        std::string s;
        char buf[4096];
        for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) s.append(buf, static_cast<std::size_t>(n));
        return s;
    }
    std::string outText() { return drain(out[0]); }
    std::string errText() { return drain(err[0]); }
};

TEST(Console, PlainLinesWhenNotLive)
{
    Pipes p;
    Console console(p.out[1], p.err[1], /*live=*/false);
    console.out("开始监听8080端口...");
    console.err("evil\x1b]0;title\x07");
    console.showLive({"ignored"});
    EXPECT_EQ(p.outText(), "开始监听8080端口...\n");
    // Not live: showLive writes nothing, and the ESC and BEL control bytes are shown as '?'.
    EXPECT_EQ(p.errText(), "evil?]0;title?\n");
}

TEST(Console, LiveBlockStepsAsideForOtherLines)
{
    Pipes p;
    Console console(p.out[1], p.err[1], /*live=*/true);
    console.showLive({"a 1 KiB", "b 2 KiB"});
    // The live block is written between the codes that turn line wrapping off and back on.
    EXPECT_EQ(p.errText(), "\x1b[?7la 1 KiB\nb 2 KiB\n\x1b[?7h");

    console.err("a log line");
    // One cursor-up plus erase-line pair per live line removes the block, the log line follows,
    // and the block is redrawn below it.
    EXPECT_EQ(p.errText(), "\x1b[1A\x1b[2K\x1b[1A\x1b[2K" "a log line\n" "\x1b[?7la 1 KiB\nb 2 KiB\n\x1b[?7h");

    // Standard output is a pipe here, not the terminal: the block stays put.
    console.out("to the pipe");
    EXPECT_EQ(p.outText(), "to the pipe\n");
    EXPECT_EQ(p.errText(), "");

    console.showLive({});
    // An empty block erases the two lines and draws nothing.
    EXPECT_EQ(p.errText(), "\x1b[1A\x1b[2K\x1b[1A\x1b[2K");
}

class FakeClock {
public:
    Clock::time_point now() const { return now_; }
    void advance(Clock::duration d) { now_ += d; }

private:
    // Time starts 1'000'000'000 ticks past the clock's epoch rather than at it.
    Clock::time_point now_{Clock::duration(1'000'000'000)};
};

TEST(ProgressDisplay, SendingDrawsBarsAndKeepsAFinalLine)
{
    Pipes p;
    Console console(p.out[1], p.err[1], /*live=*/true);
    FakeClock clock;
    ProgressDisplay display(console, ProgressDisplay::Mode::sending, [&] { return clock.now(); });

    display.started(7, "data.bin", 4 * 1024 * 1024);
    // 4 MiB total at 0 bytes: an empty 24-character bar.
    EXPECT_NE(p.errText().find("data.bin [........................] 0%  0 B / 4.00 MiB"), std::string::npos);

    clock.advance(1s);
    display.progressed(7, 1024 * 1024);
    const std::string frame = p.errText();
    // 1 MiB of 4 MiB after 1 s is 25%, so 6 of the 24 cells are '#'. The rate is 1.00 MiB/s, and 3
    // MiB remaining at that rate gives 0:03.
    EXPECT_NE(frame.find("data.bin [######..................] 25%  1.00 MiB / 4.00 MiB  1.00 MiB/s  0:03 left"),
              std::string::npos)
        << frame;

    // Progress within the redraw interval is not drawn.
    clock.advance(10ms);
    display.progressed(7, 2 * 1024 * 1024);
    // Only 10 ms have passed since the last frame.
    EXPECT_EQ(p.errText(), "");

    clock.advance(2990ms);
    display.finished(7, true);
    const std::string end = p.errText();
    // Elapsed time is 1 s + 10 ms + 2990 ms = 4 s. On success the line shows the full 4.00 MiB, 4
    // MiB / 4 s = 1.00 MiB/s, and a trailing line feed keeps it on screen.
    EXPECT_NE(end.find("data.bin [########################] 100%  4.00 MiB  1.00 MiB/s  in 0:04\n"), std::string::npos)
        << end;
    EXPECT_EQ(p.outText(), "");
}

TEST(ProgressDisplay, ReceivingShowsOneLinePerTransferAndDropsItAtTheEnd)
{
    Pipes p;
    Console console(p.out[1], p.err[1], /*live=*/true);
    FakeClock clock;
    ProgressDisplay display(console, ProgressDisplay::Mode::receiving, [&] { return clock.now(); });

    // A size of -1 draws no bar: only bytes and rate.
    display.started(1, "first", -1);
    display.started(2, "second\x1b[H", -1);
    clock.advance(2s);
    display.progressed(2, 2048);
    const std::string both = p.errText();
    // After 2 s: 2048 B / 2 s = 1.00 KiB/s, "first" shows 0 B/s, and the ESC in the name is
    // printed as '?'.
    EXPECT_NE(both.find("first  0 B  0 B/s\nsecond?[H  2.00 KiB  1.00 KiB/s\n"), std::string::npos) << both;

    display.finished(1, true);
    const std::string one = p.errText();
    EXPECT_NE(one.find("\x1b[?7lsecond?[H  2.00 KiB  1.00 KiB/s\n\x1b[?7h"), std::string::npos) << one;
    EXPECT_EQ(one.find("first"), std::string::npos);

    display.finished(2, false);
    // One erase for the single remaining line; no final line is written.
    EXPECT_EQ(p.errText(), "\x1b[1A\x1b[2K");  // nothing kept when receiving
}

}  // namespace
}  // namespace cli
