#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cli {

// Byte counts for people: "512 B", "1.5 KiB", "12.3 MiB", "2.00 GiB".
std::string formatBytes(std::uint64_t bytes);

// A transfer rate from bytes and seconds: "4.2 MiB/s"; "-" while no time has passed.
std::string formatRate(std::uint64_t bytes, double seconds);

// A span of whole seconds as a clock: "0:05", "12:34", "1:02:03".
std::string formatClock(std::uint64_t seconds);

// A bar of `width` cells, the share `done/total` of them filled with '#', the rest '.'.
std::string formatBar(std::uint64_t done, std::uint64_t total, int width);

// Text that came from outside (a received name, a path) made safe to print on one
// line: every control character (C0, DEL, C1) becomes '?', so no peer can move the
// cursor, change the terminal's state or break a line in two.
std::string printable(std::string_view text);

// `text` cut to at most `maxChars` characters (UTF-8 code points), with "..." in
// the middle when it had to be shortened.
std::string shortened(std::string_view text, std::size_t maxChars);

}  // namespace cli
