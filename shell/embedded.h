#pragma once

#include <span>
#include <string_view>

namespace shell {

// One file of a tree embedded in the executable, e.g. "frontend/src/index.html".
struct EmbeddedFile {
    std::string_view path;
    std::string_view bytes;
};

// A tree of embedded files, sorted by path.
using EmbeddedTree = std::span<const EmbeddedFile>;

}  // namespace shell
