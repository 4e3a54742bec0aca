#pragma once

#include <memory>
#include <string>
#include <vector>

#include "shell/result.h"

namespace shell {

struct FileFilter {
    std::string displayName;  // "All Files (*.*)"
    std::string pattern;      // "*.*"
};

// What the open-file dialog is asked to show. Empty texts and an empty filter list
// leave the choice to the shell (an empty filter list becomes "All Files (*.*)").
struct OpenDialogOptions {
    std::string title;
    std::string defaultDirectory;
    std::string defaultFilename;
    std::vector<FileFilter> filters;
};

// The handle the shell passes to its lifecycle hooks; backend code reaches the
// shell's services through it. Valid for the whole life of the program.
class Context {
public:
    virtual ~Context() = default;

    // Shows the system's open-file dialog owned by the main window and blocks the
    // calling thread (never the window's thread) until the user closes it.
    // Chosen file: its full path. Cancelled: the empty text. Failure: the error.
    virtual Result<std::string> openFileDialog(const OpenDialogOptions& options) = 0;
};

using ContextPtr = std::shared_ptr<Context>;

}  // namespace shell
