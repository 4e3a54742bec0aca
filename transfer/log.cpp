/*
 * Builds the standard-output log sink, which appends a line feed to each line and writes it under
 * a lock.
 */
#include "transfer/log.h"

#include <unistd.h>

#include <cerrno>

#include <mutex>
#include <string>

namespace transfer {

LogSink stdoutLog()
{
    return [](std::string_view line) {
        // A static local in the lambda's body, so every sink that stdoutLog returns shares this
        // one mutex.
        static std::mutex mu;
        std::string whole(line);
        whole += '\n';
        std::lock_guard lock(mu);
        const char* p = whole.data();
        size_t left = whole.size();
        while (left > 0) {
            // write may take only part of the line, so the loop resumes after the bytes already
            // written.
            ssize_t n = ::write(STDOUT_FILENO, p, left);
            if (n < 0) {
                if (errno == EINTR) continue;
                // Any other failure drops the rest of the line without a report.
                return;
            }
            p += n;
            left -= static_cast<size_t>(n);
        }
    };
}

}  // namespace transfer
