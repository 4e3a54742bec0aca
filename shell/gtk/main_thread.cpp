/*
 * Moves the callable onto the heap and queues it as a one-shot GLib idle source at default
 * priority; the destroy callback deletes it after it runs or when the source is dropped.
 */
#include "shell/gtk/main_thread.h"

#include <glib.h>

namespace shell::gtk {

void runOnMainThread(std::function<void()> fn)
{
    auto* heap = new std::function<void()>(std::move(fn));
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            // Removing the source after one call makes GLib call the destroy callback, which frees
            // the heap copy.
            return G_SOURCE_REMOVE;
        },
        heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace shell::gtk
