/*
 * Tests the terminal formatting helpers against exact texts: byte counts and rates in binary
 * units, clock times, progress bars, the escaping of control characters, and shortening in the
 * middle.
 */
#include "cli/format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace cli {
namespace {

TEST(FormatBytes, PicksUnitAndThreeDigits)
{
    struct Case {
        std::uint64_t bytes;
        const char* text;
    };
    // Each case hits one rule: 1023 stays in bytes, 1024 switches to KiB, three significant digits
    // give 1.50 KiB but 10.5 KiB and 123 MiB, and UINT64_MAX, just under 16 EiB, shows as 16.0.
    const Case cases[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1.00 KiB"},
        {1536, "1.50 KiB"},
        {10 * 1024 + 512, "10.5 KiB"},
        {1024 * 1024 - 1, "1.00 MiB"},  // rounds up into the next unit, never "1024 KiB"
        {123ull * 1024 * 1024, "123 MiB"},
        {5ull << 30, "5.00 GiB"},
        {UINT64_MAX, "16.0 EiB"},
    };
    // The streamed byte count names the failing case.
    for (const auto& c : cases) EXPECT_EQ(formatBytes(c.bytes), c.text) << c.bytes;
}

TEST(FormatRate, BytesPerSecondOrDash)
{
    EXPECT_EQ(formatRate(4 * 1024 * 1024, 2.0), "2.00 MiB/s");
    // A zero duration gives a dash instead of a rate.
    EXPECT_EQ(formatRate(100, 0.0), "-");
}

TEST(FormatClock, MinutesAndHours)
{
    EXPECT_EQ(formatClock(0), "0:00");
    EXPECT_EQ(formatClock(65), "1:05");
    EXPECT_EQ(formatClock(3600 + 2 * 60 + 3), "1:02:03");
}

TEST(FormatBar, FillsTheDoneShare)
{
    EXPECT_EQ(formatBar(0, 100, 4), "....");
    EXPECT_EQ(formatBar(50, 100, 4), "##..");
    // 99 of 100 over 4 cells is 3.96, shown as 3 filled: the bar rounds down and is only full at
    // 100.
    EXPECT_EQ(formatBar(99, 100, 4), "###.");
    EXPECT_EQ(formatBar(100, 100, 4), "####");
    EXPECT_EQ(formatBar(0, 0, 4), "####");  // an empty file is whole at once
}

TEST(Printable, ControlCharactersCannotReachTheTerminal)
{
    EXPECT_EQ(printable("plain name.txt"), "plain name.txt");
    EXPECT_EQ(printable("中文.bin"), "中文.bin");
    // Only the escape byte becomes "?", so the rest stays readable but no sequence reaches the
    // terminal whole.
    EXPECT_EQ(printable("a\x1b[2Jb"), "a?[2Jb");
    EXPECT_EQ(printable("line\nbreak\r\t"), "line?break??");
    EXPECT_EQ(printable("del\x7f"), "del?");
    EXPECT_EQ(printable("c1\xc2\x9b" "31m"), "c1?31m");  // CSI as one C1 character
    EXPECT_EQ(printable("\xc2\xa0"), "\xc2\xa0");        // no-break space stays
}

TEST(Shortened, CutsInTheMiddleOnCharacterBoundaries)
{
    EXPECT_EQ(shortened("short", 10), "short");
    EXPECT_EQ(shortened("abcdefghijkl", 9), "abc...jkl");
    // Width 7 keeps two characters on each side of "...", counting each CJK character as one and
    // never splitting its UTF-8 bytes.
    EXPECT_EQ(shortened("一二三四五六七八九十", 7), "一二...九十");
}

}  // namespace
}  // namespace cli
