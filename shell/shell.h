#pragma once

#include <optional>
#include <string>

#include "shell/window_options.h"

namespace shell {

// Creates the window and its web view, serves the page tree, binds the objects
// and runs the window's loop on the calling thread (the main thread) until the
// window is closed. Returns nothing after a close; the error text when start-up
// failed. Some start-up failures (no display, no web view) end the process
// themselves with a dated fatal line and status 1.
std::optional<std::string> run(WindowOptions options);

}  // namespace shell
