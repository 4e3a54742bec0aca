#include "transfer/sync.h"

namespace transfer {

void WaitGroup::add(int n)
{
    std::lock_guard lock(mutex_);
    count_ += n;
}

void WaitGroup::done()
{
    std::lock_guard lock(mutex_);
    // Notify under the lock: a waiter cannot return (and perhaps destroy this
    // object) before done() has let go of it.
    if (--count_ == 0) zero_.notify_all();
}

void WaitGroup::wait()
{
    std::unique_lock lock(mutex_);
    zero_.wait(lock, [this] { return count_ <= 0; });
}

CancelSignal CancelSignal::make()
{
    CancelSignal signal;
    signal.state_ = std::make_shared<std::atomic<bool>>(false);
    return signal;
}

std::function<void()> CancelSignal::canceller() const
{
    return [state = state_] {
        if (state) state->store(true, std::memory_order_release);
    };
}

}  // namespace transfer
