#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "shell/context.h"
#include "shell/result.h"

namespace shell {

// What every platform's window backend offers the toolkit-free shell. Public
// methods are not virtual: they check what they are given and on which thread,
// then call the backend's `*_impl`.
class Backend {
public:
    virtual ~Backend() = default;

    // Runs `fn` on the window's thread, from any thread, after every function
    // queued before it.
    void dispatch(std::function<void()> fn);

    // Hands a script to the page loaded at this moment. Window's thread only.
    void evaluate(std::string_view script);

    // Shows the open-file dialog owned by the window and waits for it. Never on
    // the window's thread, which must stay free to run the dialog.
    Result<std::string> openFileDialog(const OpenDialogOptions& options);

    // Asks the before-close hook and, when it allows, ends the window's loop.
    // Window's thread only.
    void requestClose();

    bool onWindowThread() const { return onWindowThread_impl(); }

protected:
    virtual void dispatch_impl(std::function<void()> fn) = 0;
    virtual void evaluate_impl(std::string_view script) = 0;
    virtual Result<std::string> openFileDialog_impl(const OpenDialogOptions& options) = 0;
    virtual void requestClose_impl() = 0;
    virtual bool onWindowThread_impl() const = 0;
};

}  // namespace shell
