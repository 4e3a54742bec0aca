/*
 * Hands out transfer ids from one process-wide counter, starting at 1.
 */
#include "transfer/transfer_id.h"

#include <atomic>

namespace transfer {

std::uint64_t nextTransferId() noexcept
{
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace transfer
