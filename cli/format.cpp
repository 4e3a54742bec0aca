/*
 * Turns byte counts, rates, seconds and progress shares into short text for terminal lines.
 * printable and shortened handle names from outside: printable replaces control characters, and
 * shortened cuts by UTF-8 code point so a multibyte character is never split. formatRate builds on
 * formatBytes.
 */
#include "cli/format.h"

#include <cstdio>
#include <vector>

namespace cli {

namespace {

// snprintf cuts output that does not fit in 64 bytes.
std::string printf1(const char* fmt, double value, const char* unit)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, value, unit);
    return buf;
}

// Byte offsets at which each UTF-8 code point of `text` begins. Stray continuation
// bytes count as characters of their own, so any input splits somewhere sane.
std::vector<std::size_t> codePointStarts(std::string_view text)
{
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        // A continuation byte also starts a character when nothing has started yet, or when four
        // bytes have passed since the last start. Five stray continuation bytes therefore give the
        // starts 0 and 4.
        if ((b & 0xC0) != 0x80 || starts.empty() || i - starts.back() >= 4) starts.push_back(i);
    }
    return starts;
}

}  // namespace

std::string formatBytes(std::uint64_t bytes)
{
    if (bytes < 1024) return std::to_string(bytes) + " B";
    static const char* const units[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    double value = static_cast<double>(bytes) / 1024.0;
    int unit = 0;
    // The unit stops at EiB. Since the largest uint64 is below 16 EiB, the value never grows past
    // that.
    while (value >= 1024.0 && unit < 5) {
        value /= 1024.0;
        ++unit;
    }
    // Three significant digits: 1.50 KiB, 12.3 MiB, 512 GiB. Rounding can reach
    // 1024 of a unit ("1024 KiB"); show that as the next unit instead.
    if (value >= 1023.95 && unit < 5) {
        value /= 1024.0;
        ++unit;
    }
    const char* fmt = value < 10.0 ? "%.2f %s" : value < 100.0 ? "%.1f %s" : "%.0f %s";
    return printf1(fmt, value, units[unit]);
}

std::string formatRate(std::uint64_t bytes, double seconds)
{
    // The negated test also sends a NaN duration to "-".
    if (!(seconds > 0.0)) return "-";
    const double perSecond = static_cast<double>(bytes) / seconds;
    return formatBytes(static_cast<std::uint64_t>(perSecond)) + "/s";
}

std::string formatClock(std::uint64_t seconds)
{
    // 3723 seconds gives h 1, m 2, s 3, which prints as "1:02:03".
    const std::uint64_t h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    char buf[48];
    if (h > 0)
        std::snprintf(buf, sizeof buf, "%llu:%02llu:%02llu", static_cast<unsigned long long>(h),
                      static_cast<unsigned long long>(m), static_cast<unsigned long long>(s));
    else
        std::snprintf(buf, sizeof buf, "%llu:%02llu", static_cast<unsigned long long>(m),
                      static_cast<unsigned long long>(s));
    return buf;
}

std::string formatBar(std::uint64_t done, std::uint64_t total, int width)
{
    if (width <= 0) return {};
    int filled = width;
    // When total is 0 or done has reached total, the bar is full. The long double product keeps
    // done*width from overflowing. For example, 50 of 200 at width 24 fills 6 cells.
    if (total > 0 && done < total)
        filled = static_cast<int>(static_cast<long double>(done) * width / static_cast<long double>(total));
    return std::string(static_cast<std::size_t>(filled), '#') + std::string(static_cast<std::size_t>(width - filled), '.');
}

std::string printable(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x20 || b == 0x7F) {
            out += '?';
        } else if (b == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            out += '?';  // U+0080..U+009F: C1 controls, CSI among them
            ++i;
        } else {
            out += static_cast<char>(b);
        }
    }
    return out;
}

std::string shortened(std::string_view text, std::size_t maxChars)
{
    const auto starts = codePointStarts(text);
    if (starts.size() <= maxChars) return std::string(text);
    // With three characters or fewer there is no room for "...", so the text is simply cut.
    if (maxChars <= 3) return std::string(text.substr(0, starts[maxChars]));
    // Ten characters cut to 7 give head 2 and tail 2: "abcdefghij" becomes "ab...ij".
    const std::size_t head = (maxChars - 3) / 2, tail = maxChars - 3 - head;
    return std::string(text.substr(0, starts[head])) + "..." +
           std::string(text.substr(starts[starts.size() - tail]));
}

}  // namespace cli
