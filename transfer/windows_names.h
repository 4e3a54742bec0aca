#pragma once

#include <string_view>
#include <system_error>

namespace transfer {

// Names that Windows would take for something other than a plain file in a folder:
// a reserved device name (CON, PRN, AUX, NUL, COM0-9, LPT0-9 and the like, with or
// without an extension) opens the device, and a name with ":" opens an alternate
// data stream of another file. Writing a received body into either is unsafe.
// Returns the reason to refuse `element` (a file name without folders), or no error.
std::error_code windowsNameRefusal(std::string_view element);

}  // namespace transfer
