#pragma once

#include <optional>
#include <string_view>

namespace shell {

// The content type fixed for a file name's extension (compared exactly, ".html" but not ".HTML"),
// or nothing when the extension has no fixed type.
std::optional<std::string_view> contentTypeByExtension(std::string_view path);

// The content type sniffed from a file's first 512 bytes after the WHATWG MIME sniffing
// signatures for an unknown type (scripts, images, media, fonts, archives, then text or binary).
// An empty file, or one that matches nothing and holds binary bytes, is "application/octet-stream".
std::string_view sniffContentType(std::string_view bytes);

// The type a served file gets: by extension first, sniffed otherwise.
std::string_view contentTypeFor(std::string_view path, std::string_view bytes);

}  // namespace shell
