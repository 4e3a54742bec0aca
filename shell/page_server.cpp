/*
 * Serves the embedded file tree to the web view as a read-only site. create finds the folder that
 * holds the topmost index.html, keeps the files below it sorted by their relative path, and
 * prepares the two shell scripts and the tags that load them. serve strips the query and fragment,
 * percent-decodes the path, resolves it to a clean relative path, and then answers in this order:
 * the two shell scripts, 404 for anything else in the reserved folder, the main page with the
 * script tags spliced into its head, any other file, 403 for a folder, and 404 otherwise. Every
 * response carries a Content-Length header.
 */
#include "shell/page_server.h"

#include <algorithm>
#include <memory>
#include <vector>
#include <optional>

#include "shell/content_type.h"
#include "shell/head_insertion.h"

namespace shell {
namespace {

constexpr std::string_view kIndexName = "index.html";
constexpr std::string_view kHtmlType = "text/html; charset=utf-8";
constexpr std::string_view kScriptType = "text/javascript; charset=utf-8";

// Sent with a 404 when a request for a main page finds no such file in the tree.
constexpr std::string_view kNotFoundPage =
    "<!DOCTYPE html>\n"
    "<html lang=\"en\">\n"
    "<head><meta charset=\"utf-8\"><title>index.html not found</title></head>\n"
    "<body><h1>index.html not found</h1></body>\n"
    "</html>\n";

bool endsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// Returns -1 for a character that is not a hex digit, which makes percentDecoded keep the "%" as
// it is.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent-escapes decoded; a "%" without two hex digits stays as it is.
std::string percentDecoded(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        // Needs two characters after the "%": "%41b" gives "Ab", while a trailing "%4" is copied
        // unchanged.
        if (path[i] == '%' && i + 2 < path.size()) {
            const int hi = hexValue(path[i + 1]);
            const int lo = hexValue(path[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(path[i]);
    }
    return out;
}

// The path's segments with repeated slashes joined and "." and ".." resolved; ".." at the top
// stays at the top, so the result never leaves the root. No leading or trailing slash.
std::string cleanedPath(std::string_view path) {
    std::vector<std::string_view> segments;
    std::size_t pos = 0;
    // Using <= lets the text after the last slash, or an empty path, form one final segment.
    while (pos <= path.size()) {
        const auto next = std::min(path.find('/', pos), path.size());
        const std::string_view segment = path.substr(pos, next - pos);
        // For example "/a//./b/../c" yields "a/c", and "../../x" yields "x", because ".." with
        // nothing left to pop is dropped.
        if (segment == "..") {
            if (!segments.empty()) segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        // When no slash remains, next is the size and pos moves one past the end, which ends the
        // loop.
        pos = next + 1;
    }
    std::string out;
    for (const auto& segment : segments) {
        if (!out.empty()) out.push_back('/');
        out.append(segment);
    }
    return out;
}

std::string_view reasonFor(int status) {
    switch (status) {
        case 200: return "OK";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        default: return "Error";
    }
}

PageResponse respond(int status, std::string_view contentType, std::string body) {
    PageResponse response;
    response.status = status;
    response.reason = std::string(reasonFor(status));
    response.body = std::move(body);
    // An empty type leaves out both the field and the Content-Type header; Content-Length is
    // always added, even for an empty body.
    if (!contentType.empty()) {
        response.contentType = std::string(contentType);
        response.headers.emplace_back("Content-Type", response.contentType);
    }
    response.headers.emplace_back("Content-Length", std::to_string(response.body.size()));
    return response;
}

}  // namespace

struct PageServer::State {
    // Tree files below the root, sorted by their path below it.
    std::vector<EmbeddedFile> files;
    std::string ipcScript;
    std::string runtimeScript;
    std::string headScripts;

    // The binary search relies on create having sorted files by path.
    const EmbeddedFile* find(std::string_view path) const {
        auto it = std::lower_bound(files.begin(), files.end(), path,
                                   [](const EmbeddedFile& f, std::string_view p) { return f.path < p; });
        return (it != files.end() && it->path == path) ? &*it : nullptr;
    }

    bool isFolder(std::string_view path) const {
        // An empty cleaned path is the root, which is always a folder.
        if (path.empty()) return true;
        const std::string prefix = std::string(path) + "/";
        // The first path not below "dir/" sorts at or after it, so the first entry at or after
        // "dir/" starts with it exactly when some file lies inside that folder.
        auto it = std::lower_bound(files.begin(), files.end(), std::string_view(prefix),
                                   [](const EmbeddedFile& f, std::string_view p) { return f.path < p; });
        return it != files.end() && it->path.starts_with(prefix);
    }
};

Result<PageServer> PageServer::create(EmbeddedTree tree, std::string ipcScript, std::string runtimeScript) {
    // The root is the top if index.html lies there, else the folder of the shortest path that
    // ends in "index.html" (the first in name order among equally short ones).
    std::optional<std::string_view> rootIndex;
    // For example, with "site/index.html" and "index.html" the second wins and the root is the
    // top; between "a/index.html" and "b/index.html" the name order picks "a/".
    for (const auto& file : tree) {
        if (!endsWith(file.path, kIndexName)) continue;
        if (!rootIndex || file.path.size() < rootIndex->size() ||
            (file.path.size() == rootIndex->size() && file.path < *rootIndex))
            rootIndex = file.path;
    }
    if (!rootIndex) return Result<PageServer>::fail("no index.html found among the embedded files");

    const auto slash = rootIndex->rfind('/');
    // The prefix keeps its trailing slash, so cutting it off leaves paths without a leading slash,
    // matching what cleanedPath produces.
    const std::string prefix = slash == std::string_view::npos ? std::string() : std::string(rootIndex->substr(0, slash + 1));

    auto state = std::make_shared<State>();
    // Files outside the chosen folder are dropped, and so is an entry whose path equals the
    // prefix.
    for (const auto& file : tree)
        if (file.path.starts_with(prefix) && file.path.size() > prefix.size())
            state->files.push_back(EmbeddedFile{file.path.substr(prefix.size()), file.bytes});
    std::sort(state->files.begin(), state->files.end(),
              [](const EmbeddedFile& a, const EmbeddedFile& b) { return a.path < b.path; });
    state->ipcScript = std::move(ipcScript);
    state->runtimeScript = std::move(runtimeScript);
    // These tags load the two reserved scripts and are inserted at the start of the head of every
    // main page served.
    state->headScripts = "<script src=\"" + std::string(kIpcScriptPath) + "\"></script><script src=\"" +
                         std::string(kRuntimeScriptPath) + "\"></script>";

    PageServer server;
    server.state_ = std::move(state);
    return Result<PageServer>::ok(std::move(server));
}

PageResponse PageServer::serve(std::string_view method, std::string_view path) const {
    // A default-constructed server without state answers 404 to everything.
    if (!state_) return respond(404, {}, {});
    if (method != "GET") {
        PageResponse refused = respond(405, {}, {});
        refused.headers.emplace_back("Allow", "GET");
        return refused;
    }

    // The query and the fragment play no part in which file is served.
    path = path.substr(0, path.find_first_of("?#"));
    // The query is cut before decoding, so an encoded "%3F" stays part of the path instead of
    // starting a query.
    const std::string decoded = percentDecoded(path);
    const std::string cleaned = cleanedPath(decoded);

    const std::string_view reserved = kReservedFolder.substr(1);  // "parvelot/"
    // The two shell scripts are checked before the reserved-folder rule, so they are the only
    // paths served from that folder.
    if (cleaned == kIpcScriptPath.substr(1)) return respond(200, kScriptType, state_->ipcScript);
    if (cleaned == kRuntimeScriptPath.substr(1)) return respond(200, kScriptType, state_->runtimeScript);
    // Also covers the bare folder name "parvelot", so neither the folder nor anything else in it
    // reaches the tree.
    if (cleaned.starts_with(reserved) || cleaned == reserved.substr(0, reserved.size() - 1))
        return respond(404, {}, {});

    // The decoded, not the cleaned, path decides: "/" or "" maps to index.html at the root, and
    // "/docs/index.html" maps to "docs/index.html". A request for "/docs/" is not a main page and
    // gets 403 below when that folder exists.
    const bool mainPage = decoded == "/" || decoded.empty() || endsWith(decoded, "/index.html");
    if (mainPage) {
        const std::string target = cleaned.empty() ? std::string(kIndexName) : cleaned;
        const EmbeddedFile* file = state_->find(target);
        if (file == nullptr) return respond(404, kHtmlType, std::string(kNotFoundPage));
        // The page gets the script tags inserted at its head start; all other bytes are unchanged.
        return respond(200, kHtmlType, insertAtHeadStart(file->bytes, state_->headScripts));
    }

    if (const EmbeddedFile* file = state_->find(cleaned))
        return respond(200, contentTypeFor(file->path, file->bytes), std::string(file->bytes));
    if (state_->isFolder(cleaned)) return respond(403, {}, {});
    return respond(404, {}, {});
}

}  // namespace shell
