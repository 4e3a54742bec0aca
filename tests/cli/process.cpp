/*
 * Runs the program under test as a child process and collects what it writes. The constructor
 * connects standard output to a pipe and standard error to either a pipe or a pseudo-terminal,
 * then spawns the child. pump() polls whichever read ends are still open and appends to out_ and
 * err_. waitForLine() and wait() both drive pump(), and wait() reaps the child once both streams
 * end. The destructor kills and reaps a child that wait() never reaped.
 */
#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace clitest {

namespace {

// Reads errno, so every caller must make sure errno holds the failure it is reporting.
[[noreturn]] void fail(const std::string& what)
{
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

}  // namespace

// ExitStatus compares both fields, so exitedWith(0) never equals a killedBy result; the code -1
// marks "no exit code".
ExitStatus exitedWith(int code) { return ExitStatus{code, 0}; }
ExitStatus killedBy(int signal) { return ExitStatus{-1, signal}; }

std::ostream& operator<<(std::ostream& os, const ExitStatus& s)
{
    if (s.signal != 0) return os << "killed by signal " << s.signal;
    return os << "exit status " << s.code;
}

std::string cliPath() { return PARVELOT_CLI_PATH; }

// "a\nb\n" gives {"a","b"}, with no empty entry after a final line feed. "a\n\nb" gives
// {"a","","b"}. Empty text gives an empty vector.
std::vector<std::string> lines(std::string_view text)
{
    std::vector<std::string> result;
    while (!text.empty()) {
        const auto nl = text.find('\n');
        result.emplace_back(text.substr(0, nl));
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    return result;
}

std::size_t count(const std::vector<std::string>& ls, std::string_view line)
{
    return static_cast<std::size_t>(std::count(ls.begin(), ls.end(), line));
}

Process::Process(std::vector<std::string> argv, Options options)
{
    // O_CLOEXEC keeps these descriptors from leaking into any other child this test spawns; the
    // dup2 into the child's slots clears that flag on the copies.
    int outPipe[2], errPipe[2] = {-1, -1};
    if (::pipe2(outPipe, O_CLOEXEC) != 0) fail("pipe");
    if (options.stderrOnTerminal) {
        // A wide terminal, so that progress lines are not cut at its edge.
        struct winsize ws {};
        ws.ws_col = 200;
        ws.ws_row = 50;
        // The child writes to the slave side (errPipe[1]), so isatty holds for its standard error;
        // the parent reads the master side. openpty takes no flags, hence the fcntl calls.
        if (::openpty(&errPipe[0], &errPipe[1], nullptr, nullptr, &ws) != 0) fail("openpty");
        ::fcntl(errPipe[0], F_SETFD, FD_CLOEXEC);
        ::fcntl(errPipe[1], F_SETFD, FD_CLOEXEC);
        // Raw output: the terminal passes bytes through as written (no "\n" -> "\r\n").
        struct termios tio {};
        ::tcgetattr(errPipe[1], &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(errPipe[1], TCSANOW, &tio);
    } else if (::pipe2(errPipe, O_CLOEXEC) != 0) {
        fail("pipe");
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    if (!options.workingDirectory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.workingDirectory.c_str());

    // The child starts with the default handling of every signal.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // Ignored dispositions and blocked signals survive exec, so without this a test could not stop
    // the child with SIGINT or SIGTERM.
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    // posix_spawn does not search PATH, so argv[0] must be a path. The char pointers point into
    // argv, which lives until the constructor returns.
    const int rc = ::posix_spawn(&pid_, args[0], &actions, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    // The write ends were closed just above so that the only writer left is the child. Otherwise
    // the pipes would never reach end of file, and the master would never report EIO.
    outFd_ = outPipe[0];
    errFd_ = errPipe[0];
    if (rc != 0) {
        // posix_spawn returns its error instead of setting errno.
        errno = rc;
        fail("posix_spawn " + argv[0]);
    }
}

Process::~Process()
{
    // A child that was never reaped is killed and waited for, so no zombie outlives the test.
    if (!status_ && pid_ > 0) {
        ::kill(pid_, SIGKILL);
        int ws;
        ::waitpid(pid_, &ws, 0);
    }
    if (outFd_ >= 0) ::close(outFd_);
    if (errFd_ >= 0) ::close(errFd_);
}

bool Process::pump(std::chrono::steady_clock::time_point until)
{
    pollfd fds[2];
    nfds_t n = 0;
    if (outFd_ >= 0) fds[n++] = {outFd_, POLLIN, 0};
    if (errFd_ >= 0) fds[n++] = {errFd_, POLLIN, 0};
    if (n == 0) return false;
    // Milliseconds left until the deadline, clamped at 0, so a past deadline polls without
    // blocking. EINTR yields ready < 0, which skips the read loop.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    const int ready = ::poll(fds, n, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
    if (ready < 0 && errno != EINTR) fail("poll");
    for (nfds_t i = 0; i < n && ready > 0; ++i) {
        if (fds[i].revents == 0) continue;
        char buf[65536];
        const ssize_t got = ::read(fds[i].fd, buf, sizeof buf);
        // A pseudo-terminal reports EIO once its other side is closed.
        if (got <= 0 && !(got < 0 && errno == EINTR)) {
            // End of file, or any read error other than EINTR, closes that stream and marks it -1,
            // so later polls leave it out.
            int& fd = fds[i].fd == outFd_ ? outFd_ : errFd_;
            ::close(fd);
            fd = -1;
            continue;
        }
        if (got > 0) (fds[i].fd == outFd_ ? out_ : err_).append(buf, static_cast<std::size_t>(got));
    }
    return outFd_ >= 0 || errFd_ >= 0;
}

std::optional<std::string> Process::waitForLine(const std::function<bool(std::string_view)>& match,
                                                std::chrono::milliseconds timeout)
{
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // scanned_ persists across calls, so each complete line is offered to any matcher only
        // once, and rejected lines are consumed. A trailing partial line waits for its line feed.
        for (std::size_t nl; (nl = out_.find('\n', scanned_)) != std::string::npos;) {
            std::string line = out_.substr(scanned_, nl - scanned_);
            scanned_ = nl + 1;
            if (match(line)) return line;
        }
        // Only standard output matters here; buffered lines are still checked before the deadline
        // test.
        if (std::chrono::steady_clock::now() >= until || outFd_ < 0) return std::nullopt;
        pump(until);
    }
}

void Process::signal(int signo)
{
    // ASSERT_ returns from this void method on failure. Once the child is reaped, its pid may
    // belong to another process.
    ASSERT_FALSE(status_.has_value()) << "signal after the process was reaped";
    ASSERT_EQ(::kill(pid_, signo), 0) << std::strerror(errno);
}

ExitStatus Process::wait(std::chrono::milliseconds timeout)
{
    if (status_) return *status_;
    const auto until = std::chrono::steady_clock::now() + timeout;
    // On timeout the child is killed, and the blocking waitpid below then returns promptly.
    while (pump(until)) {
        if (std::chrono::steady_clock::now() >= until) {
            ADD_FAILURE() << "process did not end in time; killing it";
            ::kill(pid_, SIGKILL);
            break;
        }
    }
    int ws = 0;
    while (::waitpid(pid_, &ws, 0) < 0 && errno == EINTR) {
    }
    // Anything not an exit is read as a signal: exit(2) gives {2,0}, SIGKILL gives {-1,9}.
    status_ = WIFEXITED(ws) ? exitedWith(WEXITSTATUS(ws)) : killedBy(WTERMSIG(ws));
    return *status_;
}

std::vector<std::string> Process::outLines() const { return lines(out_); }

}  // namespace clitest
