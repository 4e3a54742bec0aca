// Request paths as the web view hands them over, any bytes at all: the page server
// answers from the tree below its root and from its two scripts, and nothing else.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.h"
#include "shell/page_server.h"

namespace {

constexpr std::string_view kSecret = "secret bytes outside the root";
constexpr std::string_view kIpc = "/* ipc script */";
constexpr std::string_view kRuntime = "/* runtime script */";

// The root is frontend/src; the other files lie beside or above it and must never be served.
constexpr std::array<shell::EmbeddedFile, 8> kTree{{
    {"frontend/package.json", kSecret},
    {"frontend/src/assets/fonts/OFL.txt", "Copyright fonts\n"},
    {"frontend/src/index.html", "<!DOCTYPE html><html><head><title>t</title></head><body>main</body></html>"},
    {"frontend/src/public/layui/css/layui.css", ".layui-btn{}"},
    {"frontend/src/public/layui/font/iconfont.woff2", "wOF2\0\0\0\0"},
    {"frontend/src/receive.html", "<html><body>receive</body></html>"},
    {"frontend/src/sub/index.html", "<p>sub</p>"},
    {"secret.txt", kSecret},
}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const shell::PageServer server = [] {
        auto created = shell::PageServer::create(shell::EmbeddedTree(kTree), std::string(kIpc), std::string(kRuntime));
        FUZZ_CHECK(!created.error);
        return created.value;
    }();

    std::string_view input(reinterpret_cast<const char*>(data), size);
    // The first byte picks the method; the rest is the path.
    static constexpr std::array<std::string_view, 4> kMethods{"GET", "POST", "HEAD", "get"};
    const std::string_view method = input.empty() ? "GET" : kMethods[static_cast<unsigned char>(input[0]) % 4];
    if (!input.empty()) input.remove_prefix(1);

    const shell::PageResponse response = server.serve(method, input);
    FUZZ_CHECK(response.status >= 200 && response.status < 600);
    FUZZ_CHECK(response.body.find(kSecret) == std::string::npos);
    if (method != "GET") FUZZ_CHECK(response.status != 200);
    if (response.status != 200) return 0;

    // A served body is a file of the tree below the root (the main page with the
    // scripts put in), or one of the two scripts.
    bool known = response.body == kIpc || response.body == kRuntime;
    for (const auto& file : kTree)
        if (file.path.starts_with("frontend/src/") &&
            (response.body == file.bytes || (file.path.ends_with("index.html") && response.body.find(kIpc) == std::string::npos &&
                                              response.body.size() > file.bytes.size())))
            known = true;
    FUZZ_CHECK(known);
    FUZZ_CHECK(!response.contentType.empty());
    return 0;
}
