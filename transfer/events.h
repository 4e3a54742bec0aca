#pragma once

#include <cstdint>
#include <string>

namespace transfer {

// Progress of transfers as they run, for front ends that show it (the terminal
// companion). Every method may be called from any thread, for many transfers at
// once; `id` tells them apart. The default does nothing.
class Events {
public:
    virtual ~Events() = default;

    // A transfer has begun to copy its body. `size` is the body's length when it is
    // known beforehand (sending), or -1 (receiving).
    virtual void started(std::uint64_t /*id*/, const std::string& /*name*/, std::int64_t /*size*/) {}
    // `done` bytes of the body have been copied so far.
    virtual void progressed(std::uint64_t /*id*/, std::uint64_t /*done*/) {}
    // The transfer has ended, whole or not.
    virtual void finished(std::uint64_t /*id*/, bool /*whole*/) {}
};

}  // namespace transfer
