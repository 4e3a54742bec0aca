// The main page in the real window: the saved address, the tiles, the address panel.
#include "pages.h"

namespace guitest::pages {
namespace {

using MainPage = PageTest;

TEST_F(MainPage, FirstStartWithNothingSavedKeepsTheUserOnThePage)
{
    EXPECT_EQ(shell->eval("return document.getElementById('ipPort').value;"), "");
    EXPECT_EQ(shell->eval("return document.getElementById('ipPort').placeholder;"), "ip+端口号");
    // PageTest clears storage first, so getItem finds no 'ipPort' key and returns null.
    EXPECT_EQ(stored(), nullptr);

    // The load count taken before the clicks shows whether either tile started a navigation.
    const int loads = shell->shell().loadsFinished();
    EXPECT_EQ(clickForMessage("sendHtml"), "请先设置ip+端口");
    EXPECT_EQ(clickForMessage("receive"), "请先设置ip+端口");
    // A round trip through the backend gives a wrongly started move time to show.
    shell->eval("await parvelot.main.App.Greet(''); return true;");
    // An equal load count and the root path show that neither tile left the page, and an empty log
    // shows that the Controller wrote no diagnostic line.
    EXPECT_EQ(shell->shell().loadsFinished(), loads);
    EXPECT_EQ(path(), "/");
    EXPECT_EQ(program.log.count(), 0u) << program.log.text();
}

TEST_F(MainPage, SaveStoresTheTextAndUpdatesThePageWithoutReload)
{
    // Two saves with no change in the load count show that localStorage and window.ipPort are both
    // updated in place, the second value replacing the first.
    const int loads = shell->shell().loadsFinished();
    EXPECT_EQ(save("192.168.2.1:8080"), "保存成功");
    EXPECT_EQ(stored(), "192.168.2.1:8080");
    EXPECT_EQ(pageVariable(), "192.168.2.1:8080");

    EXPECT_EQ(save("10.0.0.7:9000"), "保存成功");
    EXPECT_EQ(stored(), "10.0.0.7:9000");
    EXPECT_EQ(pageVariable(), "10.0.0.7:9000");
    EXPECT_EQ(shell->shell().loadsFinished(), loads);
}

TEST_F(MainPage, SaveWithAnEmptyFieldKeepsTheEarlierAddress)
{
    ASSERT_EQ(save("127.0.0.1:9"), "保存成功");
    // The empty string gets its own message and changes neither the stored value nor the page
    // variable.
    EXPECT_EQ(save(""), "ip+端口不能为空");
    EXPECT_EQ(stored(), "127.0.0.1:9");
    EXPECT_EQ(pageVariable(), "127.0.0.1:9");
}

TEST_F(MainPage, SpacesAreSavedAsTheyStandAndCountAsAnAddress)
{
    // Only the empty string is refused; three spaces pass, and they are stored untrimmed.
    EXPECT_EQ(save("   "), "保存成功");
    EXPECT_EQ(stored(), "   ");
    EXPECT_EQ(pageVariable(), "   ");
    // The send tile lets the user through with it.
    navigate("document.getElementById('sendHtml').click()", "/send.html");
}

TEST_F(MainPage, ATypedButUnsavedAddressIsNotUsed)
{
    // The test waits until the log's first start line names a nonzero port, which shows that the
    // receiver started from the saved text.
    ASSERT_EQ(save("127.0.0.1:0"), "保存成功");
    // Had the tile used the field, listening would fail on this text.
    shell->eval("document.getElementById('ipPort').value = 'no-such-host.invalid:1'; return true;");
    navigate("document.getElementById('receive').click()", "/receive.html");
    ASSERT_TRUE(waitUntil([&] { return program.log.listeningPort() != 0; })) << program.log.text();
    // rfind with position 0 matches only at the start, so any log line that begins with the
    // server-error text fails the test.
    for (const auto& line : program.log.all()) EXPECT_EQ(line.rfind("Error starting server:", 0), std::string::npos) << line;
    EXPECT_EQ(stored(), "127.0.0.1:0");
    // Stops the listener that the tile started, so that it does not outlive this test.
    program.controller.QuitReceive();
}

TEST_F(MainPage, TheAddressLinkOpensAPanelWithTheLocalAddress)
{
    // The test's own lookup fixes what the panel must show; when that lookup fails, no layer may
    // appear at all.
    shell::Result<std::string> expected = program.controller.GetInternalIP();
    click("select");
    if (!expected) {
        // No local-network address here: the page shows nothing. Our own call settles
        // after the page's, which was made first and does the same work.
        shell->run("try { await parvelot.controllers.Controller.GetInternalIP(); } catch (e) {} return true;");
        EXPECT_EQ(shell->eval("return document.querySelectorAll('.layui-layer').length;"), 0);
        return;
    }
    // The script is polled because the panel opens only after the page's asynchronous lookup
    // returns.
    ASSERT_TRUE(waitForScript("return document.querySelectorAll('.layui-layer-page').length;", 1));
    Json panel = shell->eval(R"(
        const p = document.querySelector('.layui-layer-page');
        const block = p.querySelector('.layui-layer-content > div');
        const red = block.querySelector('span');
        return { title: p.querySelector('.layui-layer-title').textContent,
                 text: block.textContent,
                 padding: getComputedStyle(block).padding,
                 address: red.textContent,
                 colour: getComputedStyle(red).color };)");
    EXPECT_EQ(panel["title"], "ip地址");
    // The block's text is the fixed prefix followed directly by the address, and the span holding
    // the address is computed as pure red.
    EXPECT_EQ(panel["text"], "您当前所在局域网的ip地址是：" + expected.value);
    EXPECT_EQ(panel["padding"], "16px");
    EXPECT_EQ(panel["address"], expected.value);
    EXPECT_EQ(panel["colour"], "rgb(255, 0, 0)");

    // Each successful lookup opens a panel of its own.
    click("select");
    // A second click adds a second panel rather than replacing the first, so the count goes from 1
    // to 2.
    EXPECT_TRUE(waitForScript("return document.querySelectorAll('.layui-layer-page').length;", 2));
}

TEST_F(MainPage, AClickInTheRowBesideTheLinkDoesNothing)
{
    // The point halfway between the row's left edge and the link's left edge lies in the row but
    // outside the link; `hit` must be the row for the click to test that area.
    Json beside = shell->eval(R"(
        const link = document.getElementById('select');
        const row = link.parentElement;
        const r = row.getBoundingClientRect(), l = link.getBoundingClientRect();
        const x = (r.left + l.left) / 2, y = (l.top + l.bottom) / 2;
        const hit = document.elementFromPoint(x, y);
        hit.dispatchEvent(new MouseEvent('click', { bubbles: true, clientX: x, clientY: y }));
        return { sameRow: hit === row, cursor: getComputedStyle(hit).cursor,
                 linkCursor: getComputedStyle(link).cursor, underline: getComputedStyle(link).textDecorationLine,
                 linkColour: getComputedStyle(link).color, rowColour: getComputedStyle(row).color };)");
    EXPECT_EQ(beside["sameRow"], true);
    // Beside the link the row shows a pointer cursor, and the link is not underlined and has the
    // row's colour, so the two look alike; only a click on the link opens a panel.
    EXPECT_EQ(beside["cursor"], "pointer");
    EXPECT_EQ(beside["linkCursor"], "pointer");
    EXPECT_EQ(beside["underline"], "none");
    EXPECT_EQ(beside["linkColour"], beside["rowColour"]);
    // A lookup of our own settles after the one the click would have made.
    shell->run("try { await parvelot.controllers.Controller.GetInternalIP(); } catch (e) {} return true;");
    EXPECT_EQ(shell->eval("return document.querySelectorAll('.layui-layer').length;"), 0);
}

TEST_F(MainPage, TheFieldShowsTheSavedAddressAfterAReturn)
{
    ASSERT_EQ(save("127.0.0.1:7"), "保存成功");
    shell->eval("document.getElementById('ipPort').value = 'typed, not saved'; return true;");
    navigate("document.getElementById('sendHtml').click()", "/send.html");
    navigate("document.getElementById('back').click()", "/index.html");
    // The unsaved text is gone: on the way back the field is filled again from the stored value.
    EXPECT_EQ(shell->eval("return document.getElementById('ipPort').value;"), "127.0.0.1:7");
    EXPECT_EQ(pageVariable(), "127.0.0.1:7");
    // The main page reached by navigation has the bridge just as at the first load.
    EXPECT_EQ(shell->eval("return typeof parvelot.controllers.Controller.Receive;"), "function");
    // The first two children of head must be the bridge's two scripts, in this order.
    EXPECT_EQ(shell->eval("return document.head.children[0].getAttribute('src') + ' ' + "
                          "document.head.children[1].getAttribute('src');"),
              "/parvelot/ipc.js /parvelot/runtime.js");
}

TEST_F(MainPage, TheSavedAddressSurvivesARestart)
{
    ASSERT_EQ(save("127.0.0.1:8"), "保存成功");
    // Destroying the shell closes its window. The new shell uses the same program and the same
    // process-wide storage, so its first load must show the saved address.
    shell.reset();
    shell = std::make_unique<ShellUnderTest>(program.options());
    ASSERT_TRUE(shell->waitForLoads(1));
    EXPECT_EQ(shell->eval("return document.getElementById('ipPort').value;"), "127.0.0.1:8");
}

}  // namespace
}  // namespace guitest::pages
