#pragma once

#include <cstdint>

namespace transfer {

// A number no other transfer of this process has had, for transfer::Events.
std::uint64_t nextTransferId() noexcept;

}  // namespace transfer
