#pragma once

#include <filesystem>
#include <system_error>

namespace transfer {

// The folder that receives files for an executable at `executable`: the folder
// that holds it, or, when that folder is named exactly "MacOS", the folder three
// levels above it (the one that holds the application bundle).
std::filesystem::path targetFolderFor(const std::filesystem::path& executable);

// targetFolderFor the running executable.
std::filesystem::path executableTargetFolder(std::error_code& error);

}  // namespace transfer
