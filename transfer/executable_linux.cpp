/*
 * Returns the running program's path from the /proc/self/exe link.
 */
#include <unistd.h>

#include <cerrno>
#include <string>

#include "transfer/error.h"
#include "transfer/platform.h"

namespace transfer {

std::filesystem::path executablePath(std::error_code& error)
{
    error.clear();
    std::string buffer(4096, '\0');
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) {
            error = systemError(errno);
            return {};
        }
        // readlink truncates silently, so a result that fills the buffer may be cut; the buffer
        // then doubles (4096, 8192, ...) and the call repeats.
        if (static_cast<std::size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(n));
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace transfer
