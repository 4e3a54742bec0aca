#pragma once

#include <functional>
#include <string_view>

namespace transfer {

// Receives one diagnostic line (without its line feed) per call, from any thread.
using LogSink = std::function<void(std::string_view line)>;

// Writes each line with its line feed to standard output in one write, under one
// lock, so lines from many threads never mix.
LogSink stdoutLog();

}  // namespace transfer
