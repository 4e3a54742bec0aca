#pragma once

#include <string>
#include <string_view>

namespace transfer {

// The part of a received name that becomes the file's name: the text after its
// last "/" or "\", or the whole name when it holds neither.
std::string_view finalElement(std::string_view receivedName);

// True when `element` cannot name a file in a folder: empty, "." or "..".
bool isUnusableElement(std::string_view element);

// The last element of a path by Windows rules: "\" and "/" both separate, trailing
// separators are ignored, and so is a leading drive ("C:") or share ("\\host\share").
// "" gives "."; a path of separators or a bare volume gives "\".
std::string baseName(std::string_view path);

}  // namespace transfer
