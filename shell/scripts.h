#pragma once

#include "shell/embedded.h"

namespace shell {

// shell/scripts/ embedded at build time: "ipc.js", "runtime.js".
EmbeddedTree shellScripts();

}  // namespace shell
