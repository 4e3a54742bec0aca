#pragma once

#include <mutex>

#include "shell/backend.h"
#include "shell/context.h"

namespace shell::gtk {

// The shell context that the hooks receive: a handle on the window's services for
// backend code on any thread. It outlives the window; once the window is gone
// its services fail with an error instead of reaching a dead window.
class GtkContext final : public Context {
public:
    explicit GtkContext(Backend* backend) : backend(backend) {}

    Result<std::string> openFileDialog(const OpenDialogOptions& options) override;

    // Called by the window when it goes away.
    void detach();

private:
    std::mutex mutex;
    Backend* backend;
};

}  // namespace shell::gtk
