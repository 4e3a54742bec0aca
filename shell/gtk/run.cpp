/*
 * Opens GTK, builds the shell window, then runs it through start, loop and finish in that order;
 * returns an error text only when setup fails.
 */
#include <gtk/gtk.h>

#include <cstdlib>

#include "shell/gtk/gtk_shell.h"
#include "shell/shell.h"

namespace shell {

std::optional<std::string> run(WindowOptions options)
{
    if (!gtk_init_check(nullptr, nullptr)) {
        const char* display = std::getenv("DISPLAY");
        // An unset DISPLAY leaves the message ending in an empty name.
        return std::string("cannot open display: ") + (display ? display : "");
    }
    auto created = gtk::GtkShell::create(std::move(options));
    if (!created) return *created.error;
    std::unique_ptr<gtk::GtkShell> window = std::move(created.value);
    window->start();
    window->runLoop();
    window->finish();
    return std::nullopt;
}

}  // namespace shell
