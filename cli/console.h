#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// The program's two output streams, shared by every thread.
//
// Lines go to standard output or standard error whole, each in one write, so they
// never mix and a pipe or a file sees every line as soon as it happens. When
// standard error is a terminal, a block of live lines (one per running transfer)
// sits below them; it is erased before any other line is written and drawn again
// after it, so log lines and progress never overwrite each other. Nothing but
// plain lines is ever written when standard error is not a terminal.
class Console {
public:
    Console(int outFd, int errFd, bool live);

    // The standard console: live exactly when standard error is a terminal.
    static Console& standard();

    bool live() const { return live_; }

    // One line (without its line feed) on standard output / standard error.
    // Control characters in it are made printable.
    void out(std::string_view line);
    void err(std::string_view line);

    // Replaces the block of live lines. Does nothing unless live.
    void showLive(std::vector<std::string> lines);

private:
    void writeLine(int fd, std::string_view line);
    std::string eraseLive() const;
    std::string drawLive() const;

    const int outFd_;
    const int errFd_;
    const bool live_;
    // Whether a line written to standard output appears on the same terminal as
    // the live block, which must then step aside for it.
    const bool outSharesTerminal_;

    std::mutex mu_;
    std::vector<std::string> liveLines_;  // guarded by mu_
};

// Writes all of `data` to `fd`, retrying after interruptions and short writes.
// Returns false when the descriptor refuses it (closed pipe, full disk).
bool writeAll(int fd, std::string_view data);

}  // namespace cli
