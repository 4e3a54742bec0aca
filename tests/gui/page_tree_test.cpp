// The embedded page tree: Layui's files as published, and pages that never ask for assets/.
#include <map>

#include "frontend/page_tree.h"
#include "pages.h"

namespace guitest::pages {
namespace {

std::map<std::string, std::size_t> embeddedSizes()
{
    std::map<std::string, std::size_t> sizes;
    for (const shell::EmbeddedFile& file : parvelot::pageTree()) sizes[std::string(file.path)] = file.bytes.size();
    return sizes;
}

TEST(PageTree, HoldsLayuisDistFolderByteForByteAndNothingElseOfIt)
{
    // Layui 2.6.8's dist/ folder as published on the npm registry.
    const std::map<std::string, std::size_t> layui{
        {"frontend/src/public/layui/layui.js", 291286},
        {"frontend/src/public/layui/css/layui.css", 79875},
        {"frontend/src/public/layui/css/modules/code.css", 1319},
        {"frontend/src/public/layui/css/modules/laydate/default/laydate.css", 7365},
        {"frontend/src/public/layui/css/modules/layer/default/layer.css", 14271},
        {"frontend/src/public/layui/css/modules/layer/default/icon.png", 11493},
        {"frontend/src/public/layui/css/modules/layer/default/icon-ext.png", 5911},
        {"frontend/src/public/layui/css/modules/layer/default/loading-0.gif", 5793},
        {"frontend/src/public/layui/css/modules/layer/default/loading-1.gif", 701},
        {"frontend/src/public/layui/css/modules/layer/default/loading-2.gif", 1787},
        {"frontend/src/public/layui/font/iconfont.eot", 46684},
        {"frontend/src/public/layui/font/iconfont.woff2", 25964},
        {"frontend/src/public/layui/font/iconfont.woff", 30628},
        {"frontend/src/public/layui/font/iconfont.ttf", 46508},
        {"frontend/src/public/layui/font/iconfont.svg", 306566},
    };
    const auto sizes = embeddedSizes();
    for (const auto& [path, size] : layui) {
        auto it = sizes.find(path);
        ASSERT_NE(it, sizes.end()) << path << " is missing";
        EXPECT_EQ(it->second, size) << path;
    }

    // The rest of the tree: the three pages and the three files that no page uses.
    std::vector<std::string> others;
    for (const auto& [path, size] : sizes)
        if (!layui.contains(path)) others.push_back(path);
    EXPECT_EQ(others, (std::vector<std::string>{
                          "frontend/src/assets/fonts/OFL.txt",
                          "frontend/src/assets/fonts/nunito-v16-latin-regular.woff2",
                          "frontend/src/assets/images/logo-universal.png",
                          "frontend/src/index.html",
                          "frontend/src/receive.html",
                          "frontend/src/send.html",
                      }));
}

// Records the address of every request that the web view starts, the pages'
// documents included, as the page server gets them.
class PagesRequests : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        handler = g_signal_connect(shell->view(), "resource-load-started",
                                   G_CALLBACK(+[](WebKitWebView*, WebKitWebResource*, WebKitURIRequest* request,
                                                  gpointer data) {
                                       static_cast<std::vector<std::string>*>(data)->push_back(
                                           webkit_uri_request_get_uri(request));
                                   }),
                                   &requested);
    }
    void TearDown() override
    {
        if (shell && handler) g_signal_handler_disconnect(shell->view(), handler);
    }

    // Checks the requests made since the last call, and forgets them.
    void expectNoAssets(const std::string& page, std::initializer_list<std::string> mustHave)
    {
        std::string all;
        for (const auto& address : requested) {
            all += address + "\n";
            EXPECT_EQ(address.find("/assets/"), std::string::npos) << page << " asked for " << address;
        }
        // The record is real: what the page must have fetched is in it.
        for (const auto& needed : mustHave) EXPECT_NE(all.find(needed), std::string::npos) << page << ":\n" << all;
        requested.clear();
    }

    std::vector<std::string> requested;
    gulong handler = 0;
};

TEST_F(PagesRequests, NoPageRequestsAnythingUnderAssets)
{
    // The main page, loaded afresh, with a message and the address panel shown so
    // that Layui's popup layer has fetched everything it uses.
    navigate("location.href = 'index.html'", "/index.html");
    ASSERT_EQ(save("127.0.0.1:9"), "保存成功");
    click("select");
    shell->run("try { await parvelot.controllers.Controller.GetInternalIP(); } catch (e) {} return true;");
    ASSERT_TRUE(waitForScript("return document.fonts.status;", "loaded"));
    expectNoAssets("index.html", {"/index.html", "/parvelot/ipc.js", "/parvelot/runtime.js", "/public/layui/layui.js",
                                  "/public/layui/css/layui.css", "/public/layui/css/modules/layer/default/layer.css"});

    navigate("location.href = 'send.html'", "/send.html");
    ASSERT_TRUE(waitForScript("return document.fonts.status;", "loaded"));
    expectNoAssets("send.html", {"/send.html", "/parvelot/ipc.js", "/public/layui/layui.js"});

    navigate("location.href = 'receive.html'", "/receive.html");
    ASSERT_TRUE(waitForScript("return document.fonts.status;", "loaded"));
    expectNoAssets("receive.html", {"/receive.html", "/parvelot/runtime.js", "/public/layui/css/layui.css"});
}

}  // namespace
}  // namespace guitest::pages
