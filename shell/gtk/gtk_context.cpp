/*
 * Forwards file-dialog calls from any thread to the window while it lives, reading the window
 * pointer under a mutex, and fails once detach() clears it.
 */
#include "shell/gtk/gtk_context.h"

namespace shell::gtk {

Result<std::string> GtkContext::openFileDialog(const OpenDialogOptions& options)
{
    Backend* target;
    {
        std::lock_guard lock(mutex);
        target = backend;
    }
    if (!target) return Result<std::string>::fail("the window is closed");
    return target->openFileDialog(options);
}

void GtkContext::detach()
{
    std::lock_guard lock(mutex);
    backend = nullptr;
}

}  // namespace shell::gtk
