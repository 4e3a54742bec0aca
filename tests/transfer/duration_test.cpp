/*
 * Tabulates formatDuration on signed nanosecond counts. Each DurationCase pairs a count with its
 * expected text, and three instantiations cover examples, the edges between units, and signs with
 * the int64 limits. Below a minute, one unit is shown with up to nine fractional digits and no
 * trailing zeros. From a minute on, hours and minutes are whole numbers and the seconds come last.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>

#include "transfer/duration.h"

namespace {

using std::chrono::nanoseconds;

struct DurationCase {
    std::int64_t nanos;
    const char* text;
};

class DurationText : public ::testing::TestWithParam<DurationCase> {};

TEST_P(DurationText, ReadsAsExpected)
{
    EXPECT_EQ(transfer::formatDuration(nanoseconds(GetParam().nanos)), GetParam().text);
}

// Unit sizes in nanoseconds, so cases read as sums such as h + 5 * s.
constexpr std::int64_t us = 1'000, ms = 1'000'000, s = 1'000'000'000, min = 60 * s, h = 60 * min;

INSTANTIATE_TEST_SUITE_P(
    Examples, DurationText,
    ::testing::Values(DurationCase{0, "0s"}, DurationCase{850, "850ns"}, DurationCase{12'500, "12.5µs"},
                      DurationCase{3'250'000, "3.25ms"}, DurationCase{4'200'000'000, "4.2s"},
                      DurationCase{2 * min, "2m0s"}, DurationCase{h + 5 * s + 500 * ms, "1h0m5.5s"}));

INSTANTIATE_TEST_SUITE_P(
    UnitBoundaries, DurationText,
    ::testing::Values(DurationCase{1, "1ns"}, DurationCase{999, "999ns"}, DurationCase{us, "1µs"},
                      DurationCase{us + 1, "1.001µs"}, DurationCase{ms - 1, "999.999µs"}, DurationCase{ms, "1ms"},
                      DurationCase{ms + 1, "1.000001ms"}, DurationCase{s - 1, "999.999999ms"},
                      DurationCase{s, "1s"}, DurationCase{s + 1, "1.000000001s"},
                      DurationCase{min - 1, "59.999999999s"}, DurationCase{min, "1m0s"},
                      DurationCase{min + 100 * ms, "1m0.1s"}, DurationCase{h - s, "59m59s"},
                      DurationCase{h, "1h0m0s"}, DurationCase{25 * h + 61 * s, "25h1m1s"}));

// The minimum's magnitude is one more than the maximum's and cannot be negated in int64, so its
// text ends in 808 where the maximum's ends in 807.
INSTANTIATE_TEST_SUITE_P(
    Signs, DurationText,
    ::testing::Values(DurationCase{-1, "-1ns"}, DurationCase{-1500 * ms, "-1.5s"},
                      DurationCase{std::numeric_limits<std::int64_t>::max(), "2562047h47m16.854775807s"},
                      DurationCase{std::numeric_limits<std::int64_t>::min(), "-2562047h47m16.854775808s"}));

}  // namespace
