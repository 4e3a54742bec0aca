#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "shell/context.h"
#include "shell/result.h"

namespace shell::gtk {

// Shows a modal open-file dialog for one file, transient for `parent`, and calls
// `done` once on the window's thread when it closes: the chosen path, the empty
// text when cancelled. Returns at once; no nested main loop runs.
void showOpenFileDialog(GtkWindow* parent, const OpenDialogOptions& options,
                        std::function<void(Result<std::string>)> done);

}  // namespace shell::gtk
