#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "transfer/log.h"

namespace testing_support {

using namespace std::chrono_literals;

// Default deadline for waiting on a line; generous, as sanitizer builds are slow.
inline constexpr std::chrono::seconds kDeadline{30};

// Collects every diagnostic line and lets a test wait, with a deadline, for lines
// to arrive.
class CaptureLog {
public:
    transfer::LogSink sink();

    std::vector<std::string> lines() const;
    std::size_t count(std::string_view line) const;

    // Waits until `line` has been logged `times` times; false at the deadline.
    bool waitFor(std::string_view line, std::size_t times = 1, std::chrono::milliseconds deadline = kDeadline);
    // Waits for a line that starts with `prefix`; the first such line, or none.
    std::optional<std::string> waitForPrefix(std::string_view prefix, std::chrono::milliseconds deadline = kDeadline);
    // Waits until `predicate(lines)` holds; false at the deadline.
    bool waitUntil(const std::function<bool(const std::vector<std::string>&)>& predicate,
                   std::chrono::milliseconds deadline = kDeadline);

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
};

// The index of the first line equal to `line`, or -1.
int indexOf(const std::vector<std::string>& lines, std::string_view line);

}  // namespace testing_support
