#pragma once

#include "shell/embedded.h"

namespace parvelot {

// resources/icon/: the 256 × 256 window icon, one PNG with alpha.
shell::EmbeddedTree iconTree();

}  // namespace parvelot
