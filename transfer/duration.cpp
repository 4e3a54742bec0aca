#include "transfer/duration.h"

#include <cstdint>

namespace transfer {
namespace {

// ".xyz" for `value` as the fraction with `digits` decimals, trailing zeros dropped;
// empty when no decimal remains.
std::string fraction(std::uint64_t value, int digits)
{
    if (value == 0) return {};
    std::string text(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i) {
        text[static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    text.erase(text.find_last_not_of('0') + 1);
    return "." + text;
}

}  // namespace

std::string formatDuration(std::chrono::nanoseconds d)
{
    const std::int64_t count = d.count();
    if (count == 0) return "0s";

    // Unsigned, so that the most negative value turns positive without overflow.
    const std::uint64_t u = count < 0 ? 0 - static_cast<std::uint64_t>(count) : static_cast<std::uint64_t>(count);
    const std::string sign = count < 0 ? "-" : "";

    constexpr std::uint64_t micro = 1'000, milli = 1'000'000, second = 1'000'000'000;
    if (u < micro) return sign + std::to_string(u) + "ns";
    if (u < milli) return sign + std::to_string(u / micro) + fraction(u % micro, 3) + "µs";
    if (u < second) return sign + std::to_string(u / milli) + fraction(u % milli, 6) + "ms";

    const std::uint64_t seconds = u / second;
    std::string text = std::to_string(seconds % 60) + fraction(u % second, 9) + "s";
    const std::uint64_t minutes = seconds / 60;
    if (minutes > 0) {
        text = std::to_string(minutes % 60) + "m" + text;
        const std::uint64_t hours = minutes / 60;
        if (hours > 0) text = std::to_string(hours) + "h" + text;
    }
    return sign + text;
}

}  // namespace transfer
