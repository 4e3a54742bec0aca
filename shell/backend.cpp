/*
 * Public entry points check their input and the calling thread, then forward to the platform's
 * implementation.
 */
#include "shell/backend.h"

#include "shell/log.h"

namespace shell {

void Backend::dispatch(std::function<void()> fn)
{
    // An empty function is dropped here, so implementations never receive one.
    if (!fn) return;
    dispatch_impl(std::move(fn));
}

void Backend::evaluate(std::string_view script)
{
    if (!onWindowThread()) {
        logError("evaluate called off the window's thread");
        return;
    }
    // An empty script never reaches the implementation.
    if (script.empty()) return;
    evaluate_impl(script);
}

Result<std::string> Backend::openFileDialog(const OpenDialogOptions& options)
{
    if (onWindowThread())
        return Result<std::string>::fail("the open-file dialog cannot be shown from the window's thread");
    return openFileDialog_impl(options);
}

void Backend::requestClose()
{
    if (!onWindowThread()) {
        logError("requestClose called off the window's thread");
        return;
    }
    requestClose_impl();
}

}  // namespace shell
