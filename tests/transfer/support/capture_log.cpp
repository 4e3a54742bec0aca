/*
 * Records each line handed to the sink under one mutex and wakes every waiter through one
 * condition variable, so a test thread can block until the lines it expects arrive. lines() and
 * count() read under the same lock, and waitFor and waitForPrefix are both built on waitUntil,
 * which re-checks its predicate on each new line until it holds or the deadline passes.
 */
#include "capture_log.h"

#include <algorithm>

namespace testing_support {

transfer::LogSink CaptureLog::sink()
{
    // The sink captures this, so the CaptureLog must outlive every use of the sink it hands out.
    return [this](std::string_view line) {
        std::lock_guard lock(mutex_);
        lines_.emplace_back(line);
        changed_.notify_all();
    };
}

std::vector<std::string> CaptureLog::lines() const
{
    std::lock_guard lock(mutex_);
    return lines_;
}

std::size_t CaptureLog::count(std::string_view line) const
{
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count(lines_.begin(), lines_.end(), line));
}

bool CaptureLog::waitUntil(const std::function<bool(const std::vector<std::string>&)>& predicate,
                           std::chrono::milliseconds deadline)
{
    std::unique_lock lock(mutex_);
    // The predicate is tested before any wait, so a condition that already holds returns at once.
    // It runs with the mutex held, so it must not call lines() or count(), which lock the same
    // mutex.
    return changed_.wait_for(lock, deadline, [&] { return predicate(lines_); });
}

bool CaptureLog::waitFor(std::string_view line, std::size_t times, std::chrono::milliseconds deadline)
{
    return waitUntil(
        [&](const std::vector<std::string>& lines) {
            return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line)) >= times;
        },
        deadline);
}

std::optional<std::string> CaptureLog::waitForPrefix(std::string_view prefix, std::chrono::milliseconds deadline)
{
    std::optional<std::string> found;
    waitUntil(
        [&](const std::vector<std::string>& lines) {
            for (const auto& line : lines)
                if (line.starts_with(prefix)) {
                    // found is set only on the path that returns true, so it stays empty exactly
                    // when the deadline passed without a match.
                    found = line;
                    return true;
                }
            return false;
        },
        deadline);
    return found;
}

int indexOf(const std::vector<std::string>& lines, std::string_view line)
{
    const auto at = std::find(lines.begin(), lines.end(), line);
    return at == lines.end() ? -1 : static_cast<int>(at - lines.begin());
}

}  // namespace testing_support
