#pragma once

#include <functional>
#include <thread>

namespace cli {

// Turns the first SIGINT or SIGTERM into one call of `onStop` on a watcher thread
// of its own, so the stop may block (waiting for running transfers) while the
// rest of the program goes on. A second signal ends the process at once, from the
// signal handler itself, with status 128 + the signal's number.
//
// One instance at a time. Its destructor waits for a running `onStop` to return,
// then puts the default handlers back.
class StopSignals {
public:
    explicit StopSignals(std::function<void()> onStop);
    ~StopSignals();

    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    void watch();

    std::function<void()> onStop_;
    int readFd_ = -1;
    int writeFd_ = -1;
    std::thread watcher_;
};

}  // namespace cli
