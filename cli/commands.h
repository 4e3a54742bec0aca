#pragma once

#include <string>
#include <vector>

namespace cli {

class Console;

// Each command returns the process's exit status.

// Listens on `address` and stores incoming files in `folder` until SIGINT or
// SIGTERM. 0 after a stop, 1 when the folder is refused or listening fails.
int runReceive(Console& console, const std::string& address, const std::string& folder);

// Sends each file over a connection of its own, one after the other.
// 0 when every file went out whole, 1 otherwise.
int runSend(Console& console, const std::string& address, const std::vector<std::string>& files);

// Prints the address the desktop program's address link shows; with `all`, every
// IPv4 address with its interface, that one marked. 1 when there is none.
int runIp(Console& console, bool all);

}  // namespace cli
