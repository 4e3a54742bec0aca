#pragma once

// UTF-8 inside the engine, UTF-16 at Windows' wide calls: text crosses here only,
// never through the narrow code page.
#include <filesystem>
#include <string>
#include <string_view>

namespace transfer {

std::wstring toUtf16(std::string_view text);
std::string toUtf8(std::wstring_view text);

}  // namespace transfer
