#pragma once

#include <string_view>

namespace shell {

// The shell's own log on standard error. Only error and fatal lines are written:
// "ERR | text" and "FAT | text". Each line goes out in one write under one lock,
// so lines from many threads never mix.
void logError(std::string_view text);

// Writes "FAT | text" and ends the process with status 1.
[[noreturn]] void logFatal(std::string_view text);

// A failed start: "YYYY/MM/DD HH:MM:SS text" in local time, then status 1.
[[noreturn]] void fatalStartup(std::string_view text);

// Writes raw text to standard error in one write under the log's lock.
void writeStderr(std::string_view text);

// Ends the process with `status` after flushing both standard streams. Detached
// threads (running receives and sends) may still be alive, so no static
// destructor may run: std::_Exit skips them.
[[noreturn]] void exitProcess(int status);

}  // namespace shell
