/*
 * Exercises PageServer, which is built from an in-memory list of embedded files plus two script
 * texts and then answers requests by method and path. A parameterised table runs requests against
 * one shared server built from kTree. It covers path cleaning, serving from the folder of the
 * chosen index.html, insertion of the two script tags at the start of each index.html's head,
 * content types, headers and the 403, 404 and 405 statuses. Further tests cover how the root is
 * chosen, the reserved folder, failure without any index.html, and concurrent serving.
 */
#include "shell/page_server.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using shell::EmbeddedFile;
using shell::PageResponse;
using shell::PageServer;

// The texts served under the reserved folder. kScripts is the exact markup that must open every
// index.html head, with the ipc tag before the runtime tag.
constexpr std::string_view kIpc = "window.ipc = 1;";
constexpr std::string_view kRuntime = "window.runtime = 2;";
constexpr std::string_view kScripts =
    "<script src=\"/parvelot/ipc.js\"></script><script src=\"/parvelot/runtime.js\"></script>";

// Contains a bare "<head>", which withScripts needs in order to find its insertion point.
constexpr std::string_view kIndex = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<title>Document</title>\n</head>\n</html>\n";
constexpr std::string_view kReceive = "<!DOCTYPE html><html><head><title>Title</title></head></html>";

// The page tree as the executable embeds it: a root below an enclosing folder, plus a decoy.
const std::vector<EmbeddedFile> kTree{
    {"frontend/src/assets/fonts/OFL.txt", "This Font Software is licensed under the SIL Open Font License"},
    {"frontend/src/assets/fonts/nunito.woff2", std::string_view("wOF2\0\1\0\0", 8)},
    {"frontend/src/index.html", kIndex},
    {"frontend/src/public/layui/css/layui.css", ".layui-btn{}"},
    {"frontend/src/public/layui/font/iconfont.eot", std::string_view("0123456789012345678901234567890123LP\0\0", 38)},
    {"frontend/src/public/layui/font/iconfont.woff", std::string_view("wOFF\0\1\0\0", 8)},
    {"frontend/src/public/layui/font/iconfont.ttf", std::string_view("\0\1\0\0\0\x0B", 6)},
    {"frontend/src/public/layui/font/iconfont.svg", "<svg/>"},
    {"frontend/src/public/layui/layui.js", "layui={}"},
    {"frontend/src/public/layui/css/modules/layer/default/icon.png", "\x89PNG\r\n\x1A\n"},
    {"frontend/src/public/layui/css/modules/layer/default/loading-0.gif", "GIF89a"},
    {"frontend/src/receive.html", kReceive},
    {"frontend/src/sub/index.html", "<html><head></head></html>"},
    {"frontend/src/blob", std::string_view("\x01\x02\x03", 3)},
    {"outside.txt", "secret"},
    {"frontend/outside.txt", "secret"},
};

// EXPECT_TRUE records a failed create without stopping the test, then the value is returned
// regardless.
PageServer makeServer(const std::vector<EmbeddedFile>& tree) {
    auto server = PageServer::create(tree, std::string(kIpc), std::string(kRuntime));
    EXPECT_TRUE(server) << server.error.value_or("");
    return server.value;
}

// Returns the first header whose name matches exactly, case included. "<absent>" lets a single
// EXPECT_EQ also check that a header is missing.
std::string header(const PageResponse& r, std::string_view name) {
    for (const auto& [key, value] : r.headers)
        if (key == name) return value;
    return "<absent>";
}

std::string withScripts(std::string_view page) {
    std::string out(page);
    // The scripts go right after the first "<head>" (6 characters), so the page must contain that
    // exact tag with no attributes.
    const auto at = out.find("<head>") + 6;
    out.insert(at, kScripts);
    return out;
}

struct ServeCase {
    const char* name;
    std::string method;
    std::string path;
    int status;
    // An empty string here also means the response must have no Content-Type header.
    std::string contentType;  // "" when none is sent
    std::string body;
    friend void PrintTo(const ServeCase& c, std::ostream* os) { *os << c.name; }
};

class Serve : public testing::TestWithParam<ServeCase> {};

TEST_P(Serve, AnswersFromTheTree) {
    // static, so one server is built once and shared by every parameter case; serve is called on a
    // const object.
    static const PageServer server = makeServer(kTree);
    const ServeCase& c = GetParam();
    const PageResponse r = server.serve(c.method, c.path);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.body, c.body);
    EXPECT_EQ(r.contentType, c.contentType);
    EXPECT_EQ(header(r, "Content-Type"), c.contentType.empty() ? "<absent>" : c.contentType);
    // Content-Length must match the body for every status, so error responses with empty bodies
    // send "0".
    EXPECT_EQ(header(r, "Content-Length"), std::to_string(r.body.size()));
    // No response may carry caching or validation headers.
    for (const auto& [key, value] : r.headers) {
        EXPECT_NE(key, "Cache-Control");
        EXPECT_NE(key, "Expires");
        EXPECT_NE(key, "ETag");
        EXPECT_NE(key, "Last-Modified");
    }
}

const std::string kHtml = "text/html; charset=utf-8";
const std::string kJs = "text/javascript; charset=utf-8";

// A ".." at the root stays at the root, so "/../outside.txt" looks for outside.txt in the root
// folder and gets 404. The copies above the root are never reached, even through percent-escaped
// dots. "/sub/../index.html" cleans to "/index.html" and gets the scripts, while receive.html does
// not.
INSTANTIATE_TEST_SUITE_P(
    Requests, Serve,
    testing::Values(
        // Main page: the two bridge scripts first in the head, IPC first.
        ServeCase{"Top", "GET", "/", 200, kHtml, withScripts(kIndex)},
        ServeCase{"IndexByName", "GET", "/index.html", 200, kHtml, withScripts(kIndex)},
        ServeCase{"IndexWithQuery", "GET", "/index.html?x=1#top", 200, kHtml, withScripts(kIndex)},
        ServeCase{"IndexInSubfolder", "GET", "/sub/index.html", 200, kHtml,
                  "<html><head>" + std::string(kScripts) + "</head></html>"},
        ServeCase{"IndexThroughDotDot", "GET", "/sub/../index.html", 200, kHtml, withScripts(kIndex)},
        // Other pages: bytes unchanged.
        ServeCase{"OtherPageUnchanged", "GET", "/receive.html", 200, kHtml, std::string(kReceive)},
        ServeCase{"Css", "GET", "/public/layui/css/layui.css", 200, "text/css; charset=utf-8", ".layui-btn{}"},
        ServeCase{"Js", "GET", "/public/layui/layui.js", 200, kJs, "layui={}"},
        ServeCase{"Png", "GET", "/public/layui/css/modules/layer/default/icon.png", 200, "image/png", "\x89PNG\r\n\x1A\n"},
        ServeCase{"Gif", "GET", "/public/layui/css/modules/layer/default/loading-0.gif", 200, "image/gif", "GIF89a"},
        ServeCase{"Svg", "GET", "/public/layui/font/iconfont.svg", 200, "image/svg+xml", "<svg/>"},
        ServeCase{"Woff2", "GET", "/assets/fonts/nunito.woff2", 200, "font/woff2", std::string("wOF2\0\1\0\0", 8)},
        ServeCase{"Woff", "GET", "/public/layui/font/iconfont.woff", 200, "font/woff", std::string("wOFF\0\1\0\0", 8)},
        ServeCase{"Ttf", "GET", "/public/layui/font/iconfont.ttf", 200, "font/ttf", std::string("\0\1\0\0\0\x0B", 6)},
        ServeCase{"Eot", "GET", "/public/layui/font/iconfont.eot", 200, "application/vnd.ms-fontobject",
                  std::string("0123456789012345678901234567890123LP\0\0", 38)},
        ServeCase{"LicenceText", "GET", "/assets/fonts/OFL.txt", 200, "text/plain; charset=utf-8",
                  "This Font Software is licensed under the SIL Open Font License"},
        ServeCase{"Unknown", "GET", "/blob", 200, "application/octet-stream", std::string("\x01\x02\x03", 3)},
        // Cleaning: repeated slashes, ".", "..", percent escapes; never above the root.
        ServeCase{"RepeatedSlashes", "GET", "//public///layui//layui.js", 200, kJs, "layui={}"},
        ServeCase{"DotSegments", "GET", "/public/./layui/css/../layui.js", 200, kJs, "layui={}"},
        ServeCase{"DotDotAboveRoot", "GET", "/../outside.txt", 404, "", ""},
        ServeCase{"ManyDotDotAboveRoot", "GET", "/../../../../frontend/outside.txt", 404, "", ""},
        ServeCase{"EscapedDotDotAboveRoot", "GET", "/%2e%2e/outside.txt", 404, "", ""},
        ServeCase{"DotDotStaysAtRoot", "GET", "/../../public/layui/layui.js", 200, kJs, "layui={}"},
        ServeCase{"EscapedName", "GET", "/public/layui/layui%2Ejs", 200, kJs, "layui={}"},
        ServeCase{"QueryStripped", "GET", "/public/layui/layui.js?v=2.6.8", 200, kJs, "layui={}"},
        // Missing files and folders.
        ServeCase{"Missing", "GET", "/nothing.html", 404, "", ""},
        ServeCase{"MissingInFolder", "GET", "/public/layui/nothing.js", 404, "", ""},
        ServeCase{"Folder", "GET", "/public/layui/", 403, "", ""},
        ServeCase{"FolderWithoutSlash", "GET", "/public", 403, "", ""},
        // The shell's reserved folder.
        ServeCase{"IpcScript", "GET", "/parvelot/ipc.js", 200, kJs, std::string(kIpc)},
        ServeCase{"RuntimeScript", "GET", "/parvelot/runtime.js", 200, kJs, std::string(kRuntime)},
        ServeCase{"ReservedFolderOther", "GET", "/parvelot/other.js", 404, "", ""},
        ServeCase{"ReservedFolderItself", "GET", "/parvelot/", 404, "", ""},
        // Only GET.
        ServeCase{"Post", "POST", "/", 405, "", ""},
        ServeCase{"Head", "HEAD", "/index.html", 405, "", ""},
        ServeCase{"PutFile", "PUT", "/public/layui/layui.js", 405, "", ""}),
    [](const testing::TestParamInfo<ServeCase>& info) { return std::string(info.param.name); });

// A 405 names GET in its Allow header.
TEST(PageServer, RefusedMethodsNameTheAllowedOne) {
    const PageServer server = makeServer(kTree);
    EXPECT_EQ(header(server.serve("POST", "/"), "Allow"), "GET");
}

// No index.html exists under public, so an index path there gets a generated HTML page; its status
// is not checked here.
TEST(PageServer, MissingIndexUnderAnIndexPathGetsTheBuiltInPage) {
    const PageServer server = makeServer(kTree);
    const PageResponse r = server.serve("GET", "/public/index.html");
    EXPECT_EQ(r.contentType, "text/html; charset=utf-8");
    EXPECT_NE(r.body.find("<title>index.html not found</title>"), std::string::npos);
}

// With index.html at the top, the root is the tree itself. Under the reserved folder only the two
// shell scripts answer.
TEST(PageServer, ReservedFolderHidesTreeFilesOfTheSameName) {
    const std::vector<EmbeddedFile> tree{
        {"index.html", "<html></html>"},
        {"parvelot/ipc.js", "from the tree"},
        {"parvelot/extra.js", "from the tree"},
    };
    const PageServer server = makeServer(tree);
    // The tree's own parvelot/ipc.js is replaced by kIpc.
    EXPECT_EQ(server.serve("GET", "/parvelot/ipc.js").body, kIpc);
    EXPECT_EQ(server.serve("GET", "/parvelot/extra.js").status, 404);
    // Still 404 when ".." leads back into the reserved folder, because the path is cleaned before
    // the folder is checked.
    EXPECT_EQ(server.serve("GET", "/parvelot/../parvelot/extra.js").status, 404);
}

struct RootCase {
    const char* name;
    std::vector<EmbeddedFile> tree;
    std::string expectedMarker;  // text of the index.html that "/" answers
    friend void PrintTo(const RootCase& c, std::ostream* os) { *os << c.name; }
};

class RootRule : public testing::TestWithParam<RootCase> {};

// "/" must serve the index.html picked as root, identified by a marker in its text.
TEST_P(RootRule, ServesTheRootsIndex) {
    const RootCase& c = GetParam();
    const PageServer server = makeServer(c.tree);
    const PageResponse r = server.serve("GET", "/");
    EXPECT_EQ(r.status, 200);
    EXPECT_NE(r.body.find(c.expectedMarker), std::string::npos) << r.body;
}

// In these trees the root is the index.html with the shorter path, and a tie goes to name order.
// "zz/index.html" beats "aaaa/b/index.html", being shorter in both characters and folders.
// "a/index.html" beats "b/index.html" even though it is listed second.
INSTANTIATE_TEST_SUITE_P(
    Trees, RootRule,
    testing::Values(
        RootCase{"TopWins", {{"a/index.html", "deep"}, {"index.html", "top"}}, "top"},
        RootCase{"ShortestPath", {{"frontend/src/index.html", "src"}, {"frontend/src/sub/index.html", "sub"}}, "src"},
        RootCase{"ShortestBeatsNameOrder", {{"aaaa/b/index.html", "long"}, {"zz/index.html", "short"}}, "short"},
        RootCase{"EqualLengthFirstInNameOrder", {{"b/index.html", "b"}, {"a/index.html", "a"}}, "a"}),
    [](const testing::TestParamInfo<RootCase>& info) { return std::string(info.param.name); });

// The root is frontend/src, and request paths are relative to it: "/../page.css" stays at the
// root, and "/src/page.css" names a folder that does not exist below it.
TEST(PageServer, RootFilesResolveBelowTheRoot) {
    const std::vector<EmbeddedFile> tree{
        {"frontend/src/index.html", "<html></html>"},
        {"frontend/src/page.css", "p{}"},
        {"frontend/page.css", "outer"},
    };
    const PageServer server = makeServer(tree);
    EXPECT_EQ(server.serve("GET", "/page.css").body, "p{}");
    EXPECT_EQ(server.serve("GET", "/../page.css").body, "p{}");
    EXPECT_EQ(server.serve("GET", "/src/page.css").status, 404);
}

TEST(PageServer, CreateFailsWithoutIndexHtml) {
    const std::vector<EmbeddedFile> tree{{"frontend/src/receive.html", "<html></html>"}};
    // Empty script texts are enough here, because create fails on the tree before they matter.
    const auto server = PageServer::create(tree, "", "");
    ASSERT_FALSE(server);
    EXPECT_NE(server.error->find("no index.html"), std::string::npos) << *server.error;
}

// 8 threads × 200 rounds × 2 requests = 3200 requests on one const server. Each thread counts into
// its own slot, so no counter is written by two threads.
TEST(PageServer, AnswersAlikeFromManyThreadsAtOnce) {
    const PageServer server = makeServer(kTree);
    const std::string expected = withScripts(kIndex);
    std::vector<std::thread> threads;
    std::vector<int> mismatches(8, 0);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                if (server.serve("GET", "/").body != expected) ++mismatches[t];
                if (server.serve("GET", "/public/layui/layui.js").body != "layui={}") ++mismatches[t];
            }
        });
    for (auto& th : threads) th.join();
    for (int m : mismatches) EXPECT_EQ(m, 0);
}

}  // namespace
