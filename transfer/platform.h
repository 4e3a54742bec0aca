#pragma once

#include <filesystem>
#include <system_error>

#include "transfer/handle.h"

// What the engine asks of the operating system beyond sockets and files; one
// implementation file per system (platform_posix.cpp, executable_linux.cpp, ...).
namespace transfer {

// Keep-alive with 15 seconds of silence before the first probe and 15 seconds
// between probes, and no send delay. Failures are ignored: the transfer works
// without them.
void configureConnection(NativeSocket socket) noexcept;

// Makes writes to a connection that the peer has closed fail with an error instead
// of ending the process. Called at every entry into the engine; cheap after the first.
void ignoreBrokenPipes() noexcept;

// The path of the running executable.
std::filesystem::path executablePath(std::error_code& error);

}  // namespace transfer
