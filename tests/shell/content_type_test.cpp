/*
 * Checks that contentTypeFor takes the type from a fixed set of lowercase extensions whatever the
 * bytes are, and otherwise sniffs the content. One parameterised test runs a table of named cases.
 * Each name is both the printed parameter and the generated test name, so it must be unique and a
 * valid identifier. A separate test pins down the 512-byte window that sniffContentType reads.
 */
#include "shell/content_type.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using namespace std::string_literals;

// path decides by extension; bytes only matter when the extension has no fixed type. PrintTo
// prints just the name, so failure output shows that name instead of a dump of binary fields.
struct TypeCase {
    const char* name;
    std::string path;
    std::string bytes;
    std::string expected;
    friend void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.name; }
};

class ContentType : public testing::TestWithParam<TypeCase> {};

TEST_P(ContentType, ByExtensionThenSniffed) {
    const TypeCase& c = GetParam();
    EXPECT_EQ(shell::contentTypeFor(c.path, c.bytes), c.expected);
}

// The s suffix keeps the embedded zero bytes; a plain literal would end at the first one.
const std::string kPng = "\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s;
// 34 + 2 + 20 = 56 bytes. The string constructors keep the zero bytes.
const std::string kEot = std::string(34, '\x01') + "LP" + std::string(20, '\0');
const std::string kLicence =
    "Copyright 2014 The Nunito Project Authors\n\nThis Font Software is licensed under the SIL Open Font "
    "License, Version 1.1.\n";

// Extensions are compared case-sensitively: "PAGE.HTML" is HTML only because its content sniffs as
// HTML, while "A.CSS" sniffs as plain text.
INSTANTIATE_TEST_SUITE_P(
    Files, ContentType,
    testing::Values(
        // Fixed by the extension, whatever the bytes say.
        TypeCase{"Html", "index.html", "<p>x</p>", "text/html; charset=utf-8"},
        TypeCase{"Css", "public/layui/css/layui.css", "a{}", "text/css; charset=utf-8"},
        TypeCase{"Js", "public/layui/layui.js", "var a;", "text/javascript; charset=utf-8"},
        TypeCase{"Png", "icon.png", kPng, "image/png"},
        TypeCase{"PngExtensionWinsOverBytes", "odd.png", "GIF89a", "image/png"},
        TypeCase{"Gif", "loading-0.gif", "GIF89a\x01\0"s, "image/gif"},
        TypeCase{"Svg", "iconfont.svg", "<?xml version=\"1.0\"?><svg/>", "image/svg+xml"},
        // No fixed type: sniffed.
        TypeCase{"Woff2", "font/iconfont.woff2", "wOF2\0\1\0\0"s, "font/woff2"},
        TypeCase{"Woff", "font/iconfont.woff", "wOFF\0\1\0\0"s, "font/woff"},
        TypeCase{"Ttf", "font/iconfont.ttf", "\0\1\0\0\0\x0B\0\x80"s, "font/ttf"},
        TypeCase{"Eot", "font/iconfont.eot", kEot, "application/vnd.ms-fontobject"},
        TypeCase{"LicenceText", "assets/fonts/OFL.txt", kLicence, "text/plain; charset=utf-8"},
        TypeCase{"Utf8Text", "notes", "地址 ip+端口号\n", "text/plain; charset=utf-8"},
        TypeCase{"UnknownBinary", "blob.bin", "\x01\x02\x03\x04 data"s, "application/octet-stream"},
        TypeCase{"Empty", "empty.dat", "", "application/octet-stream"},
        TypeCase{"ExtensionComparedExactly", "PAGE.HTML", "  <!DOCTYPE html><html>", "text/html; charset=utf-8"},
        TypeCase{"UppercaseCssIsSniffed", "A.CSS", "a{}", "text/plain; charset=utf-8"},
        TypeCase{"DotInFolderNotExtension", "v1.css/readme", "hello", "text/plain; charset=utf-8"},
        TypeCase{"GifWithoutExtension", "anim", "GIF87a\x01\0"s, "image/gif"},
        TypeCase{"PngWithoutExtension", "picture", kPng, "image/png"},
        TypeCase{"Gzip", "a.gz", "\x1F\x8B\x08\0"s, "application/x-gzip"},
        TypeCase{"Pdf", "doc", "%PDF-1.7\n", "application/pdf"}),
    [](const testing::TestParamInfo<TypeCase>& info) { return std::string(info.param.name); });

TEST(ContentTypeSniffing, LooksOnlyAtTheFirst512Bytes) {
    // A binary byte past the first 512 does not make a text file binary.
    const std::string text = std::string(512, 'a') + "\x01"s;
    EXPECT_EQ(shell::sniffContentType(text), "text/plain; charset=utf-8");
    // Here it sits at index 511, the last byte inside the window, so the content is judged binary.
    const std::string binary = std::string(511, 'a') + "\x01"s;
    EXPECT_EQ(shell::sniffContentType(binary), "application/octet-stream");
}

}  // namespace
