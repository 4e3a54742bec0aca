/*
 * Writes each line to the two descriptors whole, under one mutex, and keeps a block of live lines
 * on standard error. writeLine and showLive both build their escape sequences from eraseLive and
 * drawLive. eraseLive moves up one line for each live line and clears it; drawLive prints every
 * live line with auto-wrap off. A line written while the block is shown erases the block, goes
 * out, and redraws it, all under the lock, so no other thread can write in between.
 */
#include "cli/console.h"

#include <unistd.h>

#include <cerrno>

#include "cli/format.h"

namespace cli {

namespace {

// Cursor one line up, then clear that line.
constexpr std::string_view kUpAndClear = "\x1b[1A\x1b[2K";
// Live lines are drawn with auto-wrap off: a line wider than the terminal is cut
// at its edge instead of wrapping, so erasing always removes exactly the lines drawn.
constexpr std::string_view kWrapOff = "\x1b[?7l";
constexpr std::string_view kWrapOn = "\x1b[?7h";

}  // namespace

bool writeAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A short write leaves the rest in `data`, and the loop sends it with the next write.
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// outSharesTerminal_ can only be true when live, so a console that is not live never steps aside.
Console::Console(int outFd, int errFd, bool live)
    : outFd_(outFd), errFd_(errFd), live_(live), outSharesTerminal_(live && ::isatty(outFd) == 1)
{
}

Console& Console::standard()
{
    static Console console(STDOUT_FILENO, STDERR_FILENO, ::isatty(STDERR_FILENO) == 1);
    return console;
}

void Console::out(std::string_view line) { writeLine(outFd_, line); }

void Console::err(std::string_view line) { writeLine(errFd_, line); }

void Console::writeLine(int fd, std::string_view line)
{
    std::string whole = printable(line);
    whole += '\n';
    std::lock_guard lock(mu_);
    // Standard error lines always step aside for the block. Standard output lines do so only when
    // standard output is a terminal, so output piped to a file leaves the block alone.
    const bool stepAside = !liveLines_.empty() && (fd == errFd_ || outSharesTerminal_);
    if (stepAside) writeAll(errFd_, eraseLive());
    writeAll(fd, whole);
    if (stepAside) writeAll(errFd_, drawLive());
}

void Console::showLive(std::vector<std::string> lines)
{
    if (!live_) return;
    for (auto& line : lines) line = printable(line);
    std::lock_guard lock(mu_);
    // Erase and redraw go into one string and one write.
    std::string frame = eraseLive();
    liveLines_ = std::move(lines);
    frame += drawLive();
    if (!frame.empty()) writeAll(errFd_, frame);
}

std::string Console::eraseLive() const
{
    std::string s;
    // Each drawn line ends in a line feed, so the cursor sits just below the block; three live
    // lines need three up-and-clear steps.
    for (std::size_t i = 0; i < liveLines_.size(); ++i) s += kUpAndClear;
    return s;
}

std::string Console::drawLive() const
{
    if (liveLines_.empty()) return {};
    std::string s(kWrapOff);
    for (const auto& line : liveLines_) {
        s += line;
        s += '\n';
    }
    s += kWrapOn;
    return s;
}

}  // namespace cli
