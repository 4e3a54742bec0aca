#pragma once

#include <filesystem>
#include <system_error>

namespace testing_support {

// How many descriptors this process holds open right now (the entries of /proc/self/fd,
// less the one the listing itself uses).
inline int openDescriptors()
{
    int count = 0;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
        ++count;
    return count - 1;
}

}  // namespace testing_support
