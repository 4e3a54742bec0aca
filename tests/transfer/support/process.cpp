/*
 * Runs a child through posix_spawnp with standard input and output redirected to files and
 * standard error sent down a pipe. The constructor makes the pipe and spawns the child.
 * readErrorLine splits what arrives on the pipe into lines, keeping a partial line in pending_
 * between calls. wait reaps the child and sets pid_ to -1, which tells the destructor not to kill
 * it again.
 */
#include "process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <utility>

extern char** environ;

namespace testing_support {

Process::Process(const std::vector<std::string>& argv, const std::string& stdinPath, const std::string& stdoutPath)
{
    int pipeEnds[2];
    // O_CLOEXEC keeps the read end out of the child; the write end reaches the child only as
    // descriptor 2, through the dup2 action.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::system_error(errno, std::system_category(), "pipe");
    stderr_ = pipeEnds[0];

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, stdinPath.empty() ? "/dev/null" : stdinPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, stdoutPath.empty() ? "/dev/null" : stdoutPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);

    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    // posix_spawnp searches PATH for args[0] and returns an error number instead of setting errno,
    // hence failed is passed to system_error.
    const int failed = ::posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (failed != 0) {
        pid_ = -1;
        throw std::system_error(failed, std::system_category(), "posix_spawn " + argv[0]);
    }
}

Process::~Process()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        wait();
    }
    ::close(stderr_);
}

std::string Process::readErrorLine()
{
    for (;;) {
        const auto feed = pending_.find('\n');
        if (feed != std::string::npos) {
            std::string line = pending_.substr(0, feed);
            pending_.erase(0, feed + 1);
            return line;
        }
        char buffer[512];
        const ssize_t n = ::read(stderr_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // At end of file or a read error, the unterminated rest is returned and pending_ is
        // emptied. For "a\nb" the calls give "a", then "b", then "".
        if (n <= 0) return std::exchange(pending_, {});
        pending_.append(buffer, static_cast<std::size_t>(n));
    }
}

int Process::wait()
{
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0)
        if (errno != EINTR) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool haveProgram(const std::string& program)
{
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace testing_support
