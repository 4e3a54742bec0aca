#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "cli/console.h"
#include "transfer/events.h"

namespace cli {

// Shows running transfers as live lines on the console, one per transfer:
// receiving shows name, bytes and rate; sending a bar with bytes, rate and time
// left, and keeps a last line for each file when it ends. The engine calls in
// from its own threads; redraws are limited to a few per second.
class ProgressDisplay : public transfer::Events {
public:
    enum class Mode { receiving, sending };
    using Clock = std::chrono::steady_clock;

    ProgressDisplay(Console& console, Mode mode, std::function<Clock::time_point()> now = Clock::now);

    void started(std::uint64_t id, const std::string& name, std::int64_t size) override;
    void progressed(std::uint64_t id, std::uint64_t done) override;
    void finished(std::uint64_t id, bool whole) override;

    // The line that stands for one transfer, as drawn (exposed for tests).
    struct Transfer {
        std::string name;
        std::int64_t size = -1;  // -1: not known
        std::uint64_t done = 0;
        Clock::time_point start;
    };
    static std::string render(Mode mode, const Transfer& t, Clock::time_point now);
    static std::string renderEnd(const Transfer& t, bool whole, Clock::time_point now);

private:
    void redrawLocked(Clock::time_point now);

    Console& console_;
    const Mode mode_;
    const std::function<Clock::time_point()> now_;

    std::mutex mu_;
    std::map<std::uint64_t, Transfer> running_;  // guarded by mu_; ordered by id, so lines keep their places
    Clock::time_point lastDraw_{};               // guarded by mu_
};

}  // namespace cli
