#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <system_error>

#include "transfer/handle.h"

namespace transfer {

enum class CopyMethod {
    // Without passing through user space where the system allows it (Linux:
    // splice(2) on receive, sendfile(2) on send); elsewhere, or where the kernel
    // refuses these handles, the portable loop.
    zeroCopy,
    // read/write through a large buffer.
    portable,
};

// Called after each chunk with the count of body bytes copied so far.
using ProgressFn = std::function<void(std::uint64_t done)>;

struct CopyResult {
    std::uint64_t bytes = 0;  // body bytes that reached the destination
    std::error_code error;    // empty when the copy reached the end of the source
};

// Writes `buffered` (body bytes already read with the name line) and then the rest
// of the stream into `file`, until the peer ends the stream.
CopyResult receiveBody(Socket& from, File& to, std::string_view buffered, CopyMethod method, const ProgressFn& progress);

// Writes the whole of `file` from its current position into `to`.
CopyResult sendBody(File& from, Socket& to, CopyMethod method, const ProgressFn& progress);

}  // namespace transfer
