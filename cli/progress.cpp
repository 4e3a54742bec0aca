/*
 * Keeps running transfers in a map keyed by id under one mutex and turns each engine callback into
 * a new set of live lines on the Console. Callbacks take the time first, then lock, update the map
 * and redraw. Only progressed is throttled. finished removes the transfer, redraws without its
 * line, and when sending writes a final line through console_.err. render and renderEnd are static
 * and use only their arguments, so they can be called without an instance.
 */
#include "cli/progress.h"

#include <cmath>

#include "cli/format.h"

namespace cli {

namespace {

// Only progressed waits this long between redraws; started and finished always redraw.
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);
constexpr std::size_t kNameChars = 32;
constexpr int kBarCells = 24;

double secondsBetween(ProgressDisplay::Clock::time_point from, ProgressDisplay::Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

}  // namespace

// `now` can be replaced, so a test can drive time itself.
ProgressDisplay::ProgressDisplay(Console& console, Mode mode, std::function<Clock::time_point()> now)
    : console_(console), mode_(mode), now_(std::move(now))
{
}

void ProgressDisplay::started(std::uint64_t id, const std::string& name, std::int64_t size)
{
    // The clock is read before the lock, so waiting for the lock does not count as transfer time.
    const auto now = now_();
    std::lock_guard lock(mu_);
    running_[id] = Transfer{name, size, 0, now};
    redrawLocked(now);
}

void ProgressDisplay::progressed(std::uint64_t id, std::uint64_t done)
{
    const auto now = now_();
    std::lock_guard lock(mu_);
    auto it = running_.find(id);
    // A progress report for an id that never started, or has already finished, is dropped.
    if (it == running_.end()) return;
    it->second.done = done;
    // lastDraw_ is set by every redraw, including those from started and finished.
    if (now - lastDraw_ >= kRedrawEvery) redrawLocked(now);
}

void ProgressDisplay::finished(std::uint64_t id, bool whole)
{
    const auto now = now_();
    std::lock_guard lock(mu_);
    auto it = running_.find(id);
    if (it == running_.end()) return;
    const Transfer t = it->second;
    running_.erase(it);
    // The live line goes first, so the kept line takes its place.
    redrawLocked(now);
    // Receiving keeps no final line; only the live line disappears.
    if (mode_ == Mode::sending) console_.err(renderEnd(t, whole, now));
}

void ProgressDisplay::redrawLocked(Clock::time_point now)
{
    std::vector<std::string> lines;
    lines.reserve(running_.size());
    // The map is ordered by id, so the lines stay in starting order.
    for (const auto& [id, t] : running_) lines.push_back(render(mode_, t, now));
    console_.showLive(std::move(lines));
    lastDraw_ = now;
}

std::string ProgressDisplay::render(Mode mode, const Transfer& t, Clock::time_point now)
{
    const std::string name = shortened(printable(t.name), kNameChars);
    const double seconds = secondsBetween(t.start, now);
    const std::string rate = formatRate(t.done, seconds);
    // A transfer of unknown size gets no bar, percentage or time left.
    if (mode == Mode::receiving || t.size < 0)
        return name + "  " + formatBytes(t.done) + "  " + rate;

    const auto size = static_cast<std::uint64_t>(t.size);
    // An empty file shows 100%. done is clipped to size, so 250 of 1000 shows 25%, and overshoot
    // never passes 100%.
    const int percent = size == 0 ? 100 : static_cast<int>(std::min<std::uint64_t>(t.done, size) * 100 / size);
    std::string line = name + " [" + formatBar(t.done, size, kBarCells) + "] " + std::to_string(percent) + "%  " +
                       formatBytes(t.done) + " / " + formatBytes(size) + "  " + rate;
    if (t.done > 0 && seconds > 0.0 && t.done < size) {
        // Time left is the remaining bytes times the elapsed time, divided by bytes done. 250 of
        // 1000 bytes in 5 s gives 750*5/250 = 15 s, shown as "0:15 left".
        const double left = static_cast<double>(size - t.done) * seconds / static_cast<double>(t.done);
        line += "  " + formatClock(static_cast<std::uint64_t>(std::ceil(left))) + " left";
    }
    return line;
}

std::string ProgressDisplay::renderEnd(const Transfer& t, bool whole, Clock::time_point now)
{
    const std::string name = shortened(printable(t.name), kNameChars);
    const double seconds = secondsBetween(t.start, now);
    // When the size is unknown, the bytes done stand in as the total.
    const std::uint64_t size = t.size < 0 ? t.done : static_cast<std::uint64_t>(t.size);
    if (!whole)
        return name + " [" + formatBar(t.done, size, kBarCells) + "] failed after " + formatBytes(t.done);
    // A whole transfer shows a full bar and the full size, whatever `done` last held.
    return name + " [" + formatBar(size, size, kBarCells) + "] 100%  " + formatBytes(size) + "  " +
           formatRate(size, seconds) + "  in " + formatClock(static_cast<std::uint64_t>(std::llround(seconds)));
}

}  // namespace cli
