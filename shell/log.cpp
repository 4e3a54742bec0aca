/*
 * Writes the shell's error and fatal lines, and raw text, to standard error: each line is
 * assembled whole and written under one process-wide lock. The fatal paths then end the process
 * through exitProcess, which flushes stdio and skips static destructors.
 */
#include "shell/log.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>

namespace shell {
namespace {

std::mutex& logMutex()
{
    // A function-local static is built on first use, so the lock works for lines logged at any
    // point after the program starts.
    static std::mutex m;
    return m;
}

void writeAll(int fd, std::string_view text)
{
    while (!text.empty()) {
        // write may take only part of the text, so the loop keeps going until the rest is empty.
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            // A signal that arrives mid-write is not an error; the same bytes are tried again.
            if (errno == EINTR) continue;
            return;  // nowhere left to report it
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

void writeLine(std::string_view tag, std::string_view text)
{
    std::string line;
    line.reserve(tag.size() + text.size() + 1);
    // The tag, text and newline go into one string so they reach the descriptor through a single
    // locked writeStderr call.
    line.append(tag).append(text).push_back('\n');
    writeStderr(line);
}

}  // namespace

void writeStderr(std::string_view text)
{
    std::lock_guard lock(logMutex());
    std::fflush(stderr);  // keep order with anything a library wrote through stdio
    writeAll(STDERR_FILENO, text);
}

void logError(std::string_view text) { writeLine("ERR | ", text); }

void logFatal(std::string_view text)
{
    writeLine("FAT | ", text);
    exitProcess(1);
}

void fatalStartup(std::string_view text)
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    // The 20-character stamp ends in a space, so the text follows directly; 32 bytes leave room
    // for it and the terminator.
    std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S ", &local);
    writeLine(stamp, text);
    exitProcess(1);
}

void exitProcess(int status)
{
    std::fflush(stdout);
    std::fflush(stderr);
    // _Exit does not flush stdio buffers itself, hence the two flushes before it.
    std::_Exit(status);
}

}  // namespace shell
