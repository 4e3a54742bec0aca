/*
 * Chooses a content type for a served file: a fixed extension table first, otherwise the first 512
 * bytes are sniffed. The sniffing order is HTML tags, then byte signatures in table order, then an
 * MP4 check. Failing those, any binary control byte gives octet-stream, and the remaining data is
 * treated as UTF-8 text.
 */
#include "shell/content_type.h"

#include <array>
#include <cstddef>

namespace shell {
namespace {

// Longer bodies are cut to this length before any test, so only the first 512 bytes matter.
constexpr std::size_t kSniffLength = 512;

struct ExtensionType {
    std::string_view extension;
    std::string_view type;
};

// Compared exactly and case-sensitively: ".PNG" finds no entry and falls back to sniffing.
constexpr std::array kExtensionTypes{
    ExtensionType{".html", "text/html; charset=utf-8"},
    ExtensionType{".css", "text/css; charset=utf-8"},
    ExtensionType{".js", "text/javascript; charset=utf-8"},
    ExtensionType{".png", "image/png"},
    ExtensionType{".gif", "image/gif"},
    ExtensionType{".svg", "image/svg+xml"},
};

// A byte pattern with a mask: byte i matches when (input[i] & mask[i]) == pattern[i].
// An empty mask means every byte must match exactly.
struct Signature {
    std::string_view pattern;
    // Where present, it is as long as the pattern; a zero mask byte accepts any input byte, so
    // "RIFF" entries ignore bytes 4 to 7.
    std::string_view mask;
    std::string_view type;
};

using namespace std::string_view_literals;

// Signatures matched at the very start of the resource.
constexpr std::array kSignatures{
    // Scriptable types that the page server may meet; HTML tags are handled apart.
    Signature{"<?xml"sv, {}, "text/xml"sv},
    Signature{"%PDF-"sv, {}, "application/pdf"sv},
    Signature{"%!PS-Adobe-"sv, {}, "application/postscript"sv},
    // Byte order marks.
    Signature{"\xFE\xFF"sv, {}, "text/plain; charset=utf-16be"sv},
    Signature{"\xFF\xFE"sv, {}, "text/plain; charset=utf-16le"sv},
    Signature{"\xEF\xBB\xBF"sv, {}, "text/plain; charset=utf-8"sv},
    // Images.
    Signature{"\x00\x00\x01\x00"sv, {}, "image/x-icon"sv},
    Signature{"\x00\x00\x02\x00"sv, {}, "image/x-icon"sv},
    Signature{"BM"sv, {}, "image/bmp"sv},
    Signature{"GIF87a"sv, {}, "image/gif"sv},
    Signature{"GIF89a"sv, {}, "image/gif"sv},
    Signature{"RIFF\x00\x00\x00\x00WEBPVP"sv, "\xFF\xFF\xFF\xFF\x00\x00\x00\x00\xFF\xFF\xFF\xFF\xFF\xFF"sv,
              "image/webp"sv},
    Signature{"\x89PNG\r\n\x1A\n"sv, {}, "image/png"sv},
    Signature{"\xFF\xD8\xFF"sv, {}, "image/jpeg"sv},
    // Audio and video.
    Signature{"FORM\x00\x00\x00\x00"
              "AIFF"sv,
              "\xFF\xFF\xFF\xFF\x00\x00\x00\x00\xFF\xFF\xFF\xFF"sv, "audio/aiff"sv},
    Signature{"ID3"sv, {}, "audio/mpeg"sv},
    Signature{"OggS\x00"sv, {}, "application/ogg"sv},
    Signature{"MThd\x00\x00\x00\x06"sv, {}, "audio/midi"sv},
    Signature{"RIFF\x00\x00\x00\x00"
              "AVI "sv,
              "\xFF\xFF\xFF\xFF\x00\x00\x00\x00\xFF\xFF\xFF\xFF"sv, "video/avi"sv},
    Signature{"RIFF\x00\x00\x00\x00"
              "WAVE"sv,
              "\xFF\xFF\xFF\xFF\x00\x00\x00\x00\xFF\xFF\xFF\xFF"sv, "audio/wave"sv},
    Signature{"\x1A\x45\xDF\xA3"sv, {}, "video/webm"sv},
    // Fonts. The embedded OpenType font carries "LP" at offset 34.
    Signature{"\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
              "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00LP"sv,
              "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
              "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xFF\xFF"sv,
              "application/vnd.ms-fontobject"sv},
    Signature{"\x00\x01\x00\x00"sv, {}, "font/ttf"sv},
    Signature{"OTTO"sv, {}, "font/otf"sv},
    Signature{"ttcf"sv, {}, "font/collection"sv},
    Signature{"wOFF"sv, {}, "font/woff"sv},
    Signature{"wOF2"sv, {}, "font/woff2"sv},
    // Archives.
    Signature{"\x1F\x8B\x08"sv, {}, "application/x-gzip"sv},
    Signature{"PK\x03\x04"sv, {}, "application/zip"sv},
    Signature{"Rar!\x1A\x07\x00"sv, {}, "application/x-rar-compressed"sv},
};

// Tags that mark a resource as HTML when they open it (after white space), compared without case
// and followed by a blank or ">".
constexpr std::array kHtmlTags{
    "<!DOCTYPE HTML"sv, "<HTML"sv,  "<HEAD"sv, "<SCRIPT"sv, "<IFRAME"sv, "<H1"sv,    "<DIV"sv,  "<FONT"sv, "<TABLE"sv,
    "<A"sv,             "<STYLE"sv, "<TITLE"sv, "<B"sv,     "<BODY"sv,   "<BR"sv,    "<P"sv,    "<!--"sv,
};

bool isWhitespaceByte(unsigned char c) { return c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x20; }

// Control bytes other than tab, line feed, form feed, carriage return and 0x1B mark the data as
// binary.
bool isBinaryDataByte(unsigned char c) {
    return c <= 0x08 || c == 0x0B || (c >= 0x0E && c <= 0x1A) || (c >= 0x1C && c <= 0x1F);
}

// Only ASCII letters are folded, so tag comparison ignores case for those alone.
unsigned char toUpperAscii(unsigned char c) { return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c; }

// First match wins, so table order decides between overlapping signatures.
bool matches(std::string_view data, const Signature& s) {
    if (data.size() < s.pattern.size()) return false;
    for (std::size_t i = 0; i < s.pattern.size(); ++i) {
        auto b = static_cast<unsigned char>(data[i]);
        // Masking the input byte before comparing lets zero mask bytes match any value.
        if (!s.mask.empty()) b &= static_cast<unsigned char>(s.mask[i]);
        if (b != static_cast<unsigned char>(s.pattern[i])) return false;
    }
    return true;
}

bool opensWithHtmlTag(std::string_view data) {
    std::size_t start = 0;
    while (start < data.size() && isWhitespaceByte(static_cast<unsigned char>(data[start]))) ++start;
    const std::string_view rest = data.substr(start);
    for (std::string_view tag : kHtmlTags) {
        // A tag needs at least one byte after it: "<p" alone is skipped, "<p>" matches "<P".
        // "<br>" fails on "<B", where 'R' follows, and then matches "<BR".
        if (rest.size() <= tag.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < tag.size() && same; ++i)
            same = toUpperAscii(static_cast<unsigned char>(rest[i])) == static_cast<unsigned char>(tag[i]);
        const char after = rest[tag.size()];
        if (same && (after == ' ' || after == '>')) return true;
    }
    return false;
}

// ISO base media files: a box of type "ftyp" whose brands include "mp4".
bool isMp4(std::string_view data) {
    if (data.size() < 12) return false;
    const auto u = [&](std::size_t i) { return static_cast<unsigned char>(data[i]); };
    // The first four bytes are read as a big-endian box size; for example, bytes 00 00 00 18 give
    // 24.
    const std::size_t boxSize = (std::size_t{u(0)} << 24) | (std::size_t{u(1)} << 16) | (std::size_t{u(2)} << 8) | u(3);
    // The size must fit in the sniffed data, be a multiple of 4 and be at least 12, or the data is
    // not MP4.
    if (boxSize > data.size() || boxSize % 4 != 0 || boxSize < 12) return false;
    if (data.substr(4, 4) != "ftyp") return false;
    if (data.substr(8, 3) == "mp4") return true;
    // For a 24-byte box, brands are checked at offsets 16 and 20; bytes 12 to 15 are never tested.
    for (std::size_t i = 16; i + 3 <= boxSize; i += 4)
        if (data.substr(i, 3) == "mp4") return true;
    return false;
}

}  // namespace

// Only the last '/' segment is used, and the extension runs from its last dot: "a.b/readme" has
// none, and "x.tar.gz" gives ".gz", which is not in the table.
std::optional<std::string_view> contentTypeByExtension(std::string_view path) {
    const auto slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return std::nullopt;
    const std::string_view extension = name.substr(dot);
    for (const auto& entry : kExtensionTypes)
        if (entry.extension == extension) return entry.type;
    return std::nullopt;
}

// HTML is tested first, so a page with leading blanks is HTML. A UTF-8 byte order mark before
// "<html" is not white space, though, so it matches the mark's signature and gives text/plain
// instead.
std::string_view sniffContentType(std::string_view bytes) {
    const std::string_view data = bytes.substr(0, kSniffLength);
    // Empty input is treated as binary, not text.
    if (data.empty()) return "application/octet-stream";
    if (opensWithHtmlTag(data)) return "text/html; charset=utf-8";
    for (const auto& signature : kSignatures)
        if (matches(data, signature)) return signature.type;
    if (isMp4(data)) return "video/mp4";
    for (char c : data)
        if (isBinaryDataByte(static_cast<unsigned char>(c))) return "application/octet-stream";
    return "text/plain; charset=utf-8";
}

std::string_view contentTypeFor(std::string_view path, std::string_view bytes) {
    // A known extension always wins, so a ".js" file is never sniffed.
    if (auto fixed = contentTypeByExtension(path)) return *fixed;
    return sniffContentType(bytes);
}

}  // namespace shell
