#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace clitest {

using namespace std::chrono_literals;

// How long any wait in these tests may take before it counts as a hang.
constexpr auto kPatience = 30s;

struct ExitStatus {
    int code = -1;   // exit status, when the process exited
    int signal = 0;  // the signal that ended it, otherwise
    bool operator==(const ExitStatus&) const = default;
};
ExitStatus exitedWith(int code);
ExitStatus killedBy(int signal);
std::ostream& operator<<(std::ostream& os, const ExitStatus& s);

// A program run as a child process with standard output and standard error read
// through pipes (standard error optionally through a pseudo-terminal) and
// standard input from /dev/null. Killed and reaped on destruction if still running.
class Process {
public:
    struct Options {
        std::string workingDirectory;  // empty: the test's own
        bool stderrOnTerminal = false;

        static Options onTerminal()
        {
            Options o;
            o.stderrOnTerminal = true;
            return o;
        }
        static Options in(std::string folder)
        {
            Options o;
            o.workingDirectory = std::move(folder);
            return o;
        }
    };

    explicit Process(std::vector<std::string> argv) : Process(std::move(argv), Options{}) {}
    Process(std::vector<std::string> argv, Options options);
    ~Process();

    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Reads standard output until a complete line for which `match` holds, and
    // returns it; nullopt when the stream ends or the deadline passes first.
    std::optional<std::string> waitForLine(const std::function<bool(std::string_view)>& match,
                                           std::chrono::milliseconds timeout = kPatience);
    std::optional<std::string> waitForLineStartingWith(std::string_view prefix)
    {
        return waitForLine([prefix](std::string_view l) { return l.starts_with(prefix); });
    }

    void signal(int signo);

    // Reads both streams to their end and reaps the process. Kills it if that
    // takes longer than `timeout` and reports a test failure.
    ExitStatus wait(std::chrono::milliseconds timeout = kPatience);

    // What the process has written so far.
    const std::string& out() const { return out_; }
    const std::string& err() const { return err_; }
    std::vector<std::string> outLines() const;

private:
    // Reads whatever is available within `until`; false when both streams ended.
    bool pump(std::chrono::steady_clock::time_point until);

    pid_t pid_ = -1;
    int outFd_ = -1;
    int errFd_ = -1;
    std::string out_;
    std::string err_;
    std::size_t scanned_ = 0;  // out_ before this offset has been matched against
    std::optional<ExitStatus> status_;
};

// The program under test.
std::string cliPath();

// Splits text into lines without their line feeds.
std::vector<std::string> lines(std::string_view text);
std::size_t count(const std::vector<std::string>& lines, std::string_view line);

}  // namespace clitest
