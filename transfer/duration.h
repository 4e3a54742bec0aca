#pragma once

#include <chrono>
#include <string>

namespace transfer {

// A duration as text: "0s", "850ns", "12.5µs", "3.25ms", "4.2s", "2m0s", "1h0m5.5s".
// Below a second: one number with ns, µs (up to 3 decimals) or ms (up to 6).
// From a second on: hours and minutes once they are reached (then every smaller
// unit follows), seconds with up to 9 decimals. Trailing zeros are dropped.
std::string formatDuration(std::chrono::nanoseconds d);

}  // namespace transfer
