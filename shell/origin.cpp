#include "shell/origin.h"

namespace shell {

bool isOwnOrigin(std::string_view uri)
{
    // "parvelot://app.localhost" followed by the end, "/", "?" or "#". Anything
    // else after the host ("app.localhost.example", ":8080", "@...") is foreign.
    std::string_view prefix = kStartAddress.substr(0, kStartAddress.size() - 1);
    if (uri.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = uri[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');  // scheme and host ignore case
        if (c != prefix[i]) return false;
    }
    if (uri.size() == prefix.size()) return true;
    char next = uri[prefix.size()];
    return next == '/' || next == '?' || next == '#';
}

}  // namespace shell
