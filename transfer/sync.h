#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace transfer {

// Counts running tasks; wait() returns once the count is zero.
class WaitGroup {
public:
    void add(int n = 1);
    void done();
    void wait();

private:
    std::mutex mutex_;
    std::condition_variable zero_;
    int count_ = 0;
};

// A cancellation signal that any thread can test without waiting. Copies share one
// state; once cancelled it stays cancelled.
class CancelSignal {
public:
    // A fresh signal, not cancelled.
    static CancelSignal make();

    bool cancelled() const noexcept { return state_ && state_->load(std::memory_order_acquire); }
    // The function that cancels this signal; calling it again has no further effect.
    std::function<void()> canceller() const;

private:
    std::shared_ptr<std::atomic<bool>> state_;
};

}  // namespace transfer
