#pragma once

#include "shell/embedded.h"

namespace parvelot {

// frontend/src and everything staged into it, embedded at build time.
shell::EmbeddedTree pageTree();

}  // namespace parvelot
