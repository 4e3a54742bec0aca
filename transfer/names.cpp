#include "transfer/names.h"

namespace transfer {
namespace {

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Length of a leading "C:" or "\\host\share".
std::size_t volumeLength(std::string_view path)
{
    if (path.size() >= 2 && path[1] == ':' && isLetter(path[0])) return 2;
    if (path.size() >= 5 && isSeparator(path[0]) && isSeparator(path[1]) && !isSeparator(path[2]) && path[2] != '.') {
        // \\host\share: the host runs to the next separator, the share to the one after.
        std::size_t n = 3;
        while (n < path.size() && !isSeparator(path[n])) ++n;
        if (n < path.size()) {
            ++n;
            if (n < path.size() && !isSeparator(path[n])) {
                while (n < path.size() && !isSeparator(path[n])) ++n;
                return n;
            }
        }
    }
    return 0;
}

}  // namespace

std::string_view finalElement(std::string_view receivedName)
{
    const auto last = receivedName.find_last_of("/\\");
    return last == std::string_view::npos ? receivedName : receivedName.substr(last + 1);
}

bool isUnusableElement(std::string_view element)
{
    return element.empty() || element == "." || element == "..";
}

std::string targetPath(const std::filesystem::path& folder, std::string_view element)
{
    // "/" whatever the system's own separator: Windows takes it too. The folder as
    // UTF-8 on every system (on Windows string() would use the narrow code page).
    const std::u8string folderText = folder.u8string();
    return std::string(folderText.begin(), folderText.end()) + "/" + std::string(element);
}

std::string baseName(std::string_view path)
{
    if (path.empty()) return ".";
    while (!path.empty() && isSeparator(path.back())) path.remove_suffix(1);
    path.remove_prefix(volumeLength(path));
    const auto last = path.find_last_of("/\\");
    if (last != std::string_view::npos) path.remove_prefix(last + 1);
    if (path.empty()) return "\\";
    return std::string(path);
}

}  // namespace transfer
