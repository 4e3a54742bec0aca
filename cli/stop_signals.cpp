/*
 * Catches SIGINT and SIGTERM with a handler that writes the signal number into a pipe. A watcher
 * thread blocks reading that pipe and runs onStop_ when a nonzero byte arrives. The constructor
 * sets up the pipe and the watcher before installing the handler. The destructor writes a zero
 * byte to wake the watcher, joins it, then restores the default handlers and closes the pipe.
 */
#include "cli/stop_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace cli {

namespace {

// What the handler may touch: lock-free atomics and write(2).
std::atomic<int> gWakeFd{-1};
std::atomic<int> gSignals{0};
static_assert(std::atomic<int>::is_always_lock_free);

// Signal numbers are never zero, so this byte cannot be mistaken for a signal.
constexpr char kQuitWatcher = 0;

void onSignal(int signo)
{
    const int saved = errno;
    // The first signal finds the count at 0 and wakes the watcher; every later signal exits at
    // once.
    if (gSignals.fetch_add(1) > 0) {
        static const char msg[] = "parvelot-cli: stopped at once; running transfers were cut off\n";
        // Only write and _exit are used here, and both may be called from a signal handler.
        [[maybe_unused]] ssize_t n = ::write(STDERR_FILENO, msg, sizeof msg - 1);
        ::_exit(128 + signo);
    }
    const char c = static_cast<char>(signo);
    [[maybe_unused]] ssize_t n = ::write(gWakeFd.load(), &c, 1);
    errno = saved;
}

void setHandler(void (*handler)(int))
{
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    // Engine threads blocked in reads and writes carry on instead of failing with EINTR.
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
}

}  // namespace

StopSignals::StopSignals(std::function<void()> onStop) : onStop_(std::move(onStop))
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    readFd_ = fds[0];
    writeFd_ = fds[1];
    // The count is reset and the pipe published before the handler is installed, so the handler
    // never sees a stale descriptor.
    gSignals.store(0);
    gWakeFd.store(writeFd_);
    watcher_ = std::thread([this] { watch(); });
    setHandler(onSignal);
}

StopSignals::~StopSignals()
{
    const char c = kQuitWatcher;
    // If a signal byte is already in the pipe, the watcher reads it first and runs onStop_; join
    // then waits for that call to end.
    [[maybe_unused]] ssize_t n = ::write(writeFd_, &c, 1);
    watcher_.join();
    setHandler(SIG_DFL);
    gWakeFd.store(-1);
    ::close(readFd_);
    ::close(writeFd_);
}

void StopSignals::watch()
{
    char c = kQuitWatcher;
    for (;;) {
        const ssize_t n = ::read(readFd_, &c, 1);
        // Any result other than an interrupted read ends the loop. On end of file or another
        // error, c keeps its zero and no stop runs.
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    if (c != kQuitWatcher) onStop_();
}

}  // namespace cli
