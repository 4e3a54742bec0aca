/*
 * Maps an executable's path to the folder that receives files, either directly or for the running
 * executable.
 */
#include "transfer/target_folder.h"

#include "transfer/platform.h"

namespace transfer {

std::filesystem::path targetFolderFor(const std::filesystem::path& executable)
{
    std::filesystem::path folder = executable.parent_path();
    // Example: /Apps/X.app/Contents/MacOS/x gives /Apps, the folder holding X.app.
    if (folder.filename() == "MacOS") folder = folder.parent_path().parent_path().parent_path();
    return folder;
}

std::filesystem::path executableTargetFolder(std::error_code& error)
{
    const auto executable = executablePath(error);
    if (error) return {};
    return targetFolderFor(executable);
}

}  // namespace transfer
