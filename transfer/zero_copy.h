#pragma once

// Zero-copy body loops, one implementation per system (zero_copy_linux.cpp, or
// zero_copy_none.cpp where the system has none).
#include "transfer/body_copy.h"

namespace transfer::detail {

// Each returns false, having moved nothing, when the system offers no zero-copy
// path for these handles; the caller then runs the portable loop. Otherwise it
// fills `result` and returns true.
bool spliceIntoFile(Socket& from, File& to, CopyResult& result, const ProgressFn& progress);
bool sendFileInto(File& from, Socket& to, CopyResult& result, const ProgressFn& progress);

}  // namespace transfer::detail
