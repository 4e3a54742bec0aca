#pragma once

#include <functional>

namespace shell::gtk {

// Queues `fn` to run once on the main thread's loop, after everything queued
// before it. Callable from any thread. If the loop never reaches it, `fn` is
// destroyed on the main thread without running.
void runOnMainThread(std::function<void()> fn);

}  // namespace shell::gtk
