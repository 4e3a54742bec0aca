#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace testing_support {

// A child process started with posix_spawn: standard input from a file (or
// /dev/null), standard output into a file, standard error into a pipe the test
// reads. Killed and reaped if still running when the object goes.
class Process {
public:
    Process(const std::vector<std::string>& argv, const std::string& stdinPath, const std::string& stdoutPath);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // The next line of standard error, without its line feed; empty at its end.
    std::string readErrorLine();
    // Waits for the process to end; its exit status, or -1 when a signal ended it.
    int wait();

private:
    pid_t pid_ = -1;
    int stderr_ = -1;
    std::string pending_;
};

// True when `program` can be found on PATH.
bool haveProgram(const std::string& program);

}  // namespace testing_support
