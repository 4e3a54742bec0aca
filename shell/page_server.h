#pragma once

// Contract between the page server and the window backends; keep the public interface.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/embedded.h"
#include "shell/result.h"

namespace shell {

// The folder at the top of the origin that belongs to the shell, and its two scripts.
inline constexpr std::string_view kReservedFolder = "/parvelot/";
inline constexpr std::string_view kIpcScriptPath = "/parvelot/ipc.js";
inline constexpr std::string_view kRuntimeScriptPath = "/parvelot/runtime.js";

struct PageResponse {
    int status = 200;
    std::string reason;       // "OK", "Not Found", ...
    std::string contentType;  // also present in headers
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

// Answers the web view's requests to the start address from the embedded tree.
// A pure function of (method, path); safe to call from many threads at once.
class PageServer {
public:
    // Fails with a text saying that no index.html was found.
    static Result<PageServer> create(EmbeddedTree tree, std::string ipcScript, std::string runtimeScript);

    PageResponse serve(std::string_view method, std::string_view path) const;

    PageServer() = default;

private:
    struct State;
    // Shared and never changed after create(), so copies and concurrent serve() calls are safe.
    std::shared_ptr<const State> state_;
};

}  // namespace shell
