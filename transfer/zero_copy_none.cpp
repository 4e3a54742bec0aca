/*
 * Stubs for systems without zero-copy: each moves nothing and returns false, so callers run the
 * portable loop.
 */
#include "transfer/zero_copy.h"

namespace transfer::detail {

bool spliceIntoFile(Socket&, File&, CopyResult&, const ProgressFn&)
{
    return false;
}

bool sendFileInto(File&, Socket&, CopyResult&, const ProgressFn&)
{
    return false;
}

}  // namespace transfer::detail
