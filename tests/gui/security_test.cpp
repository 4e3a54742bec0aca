// Only the program's own pages reach the backend: no foreign navigation, no
// frames, and every answer carries the content security policy.
#include <gtest/gtest.h>

#include "harness.h"
#include "probe.h"

namespace guitest {
namespace {

using Foreign = ProbedShell;

// Each target is tried from the page: a plain http origin, a data URL, another host on the same
// scheme, a host that only begins with the app's host name, and a file URL. The probe echoes
// location.href, so its answer shows that the page was not replaced and that the bridge still
// answers.
TEST_F(Foreign, NavigationToAnotherOriginIsRefused)
{
    for (const char* target : {"http://127.0.0.1:9/", "data:text/html,<p>x</p>", "parvelot://other.localhost/",
                               "parvelot://app.localhost.example/", "file:///etc/hostname"}) {
        // The assignment only starts a navigation, so its outcome is read by the next evaluation
        // and not from this result.
        shell->eval(std::string("location.href = '") + target + "'; return true;");
        // The same page is still there, with its bridge working.
        EXPECT_EQ(shell->eval("return parvelot.tests.Probe.Hit(location.href);"), "parvelot://app.localhost/")
            << target;
    }
    // A load asked for from the native side is refused too: the address stays, and the count of
    // finished loads stays at the first page's one.
    webkit_web_view_load_uri(shell->view(), "http://127.0.0.1:9/");
    EXPECT_EQ(shell->eval("return location.href;"), "parvelot://app.localhost/");
    EXPECT_EQ(shell->shell().loadsFinished(), 1);
}

TEST_F(Foreign, NoFrameLoadsSoNoForeignScriptPostsToTheBridge)
{
    // Every policy violation report is kept, then three frames are added: a data URL whose script
    // would post a tests.Probe.Hit call to the bridge, the app's own index.html, and a srcdoc
    // holding the same script.
    shell->eval(R"(
        window.violations = [];
        document.addEventListener('securitypolicyviolation',
                                  e => violations.push(e.violatedDirective + ' ' + e.blockedURI));
        const call = JSON.stringify({id: 'x:1', method: 'tests.Probe.Hit', args: ['foreign']});
        const post = '<script>webkit.messageHandlers.parvelot.postMessage(' + JSON.stringify(call) + ')</script>';
        for (const [attribute, value] of [['src', 'data:text/html,' + post], ['src', 'index.html'],
                                          ['srcdoc', post]]) {
          const frame = document.createElement('iframe');
          frame.setAttribute(attribute, value);
          document.body.appendChild(frame);
        }
        return true;)");
    // The policy refuses frames of any address; what it lets through (an inline
    // srcdoc frame) the navigation check refuses.
    Json violations;
    // The reports and the refused navigation arrive on their own, so both counts are polled
    // together.
    ASSERT_TRUE(waitUntil([&] {
        violations = shell->eval("return window.violations;");
        return violations.size() == 2 && shell->shell().refusedNavigations() == 1;
    })) << violations.dump() << " refused navigations: " << shell->shell().refusedNavigations();
    // The data frame is reported by its scheme alone, the own-origin frame by its full address.
    EXPECT_EQ(violations, Json({"frame-src data", "frame-src parvelot://app.localhost/index.html"}));
    // A call from the page itself still gets through, and the probe saw only that one, so no
    // 'foreign' call reached the bridge.
    EXPECT_EQ(shell->eval("return parvelot.tests.Probe.Hit('own');"), "own");
    EXPECT_EQ(probe.seen(), std::vector<std::string>{"own"});
}

TEST_F(Foreign, InlineScriptsRunButForeignScriptsDoNot)
{
    Json r = shell->eval(R"(
        const inline = document.createElement('script');
        inline.textContent = 'window.inlineRan = true;';
        document.head.appendChild(inline);
        const foreign = document.createElement('script');
        const refused = new Promise(resolve => { foreign.onerror = () => resolve('refused'); foreign.onload = () => resolve('loaded'); });
        foreign.src = 'http://127.0.0.1:9/x.js';
        document.head.appendChild(foreign);
        return [window.inlineRan === true, await refused];)");
    // The inline script ran when it was inserted, while the script from another origin fired its
    // error handler.
    EXPECT_EQ(r, Json({true, "refused"}));
}

TEST_F(Foreign, EveryAnswerCarriesTheContentSecurityPolicy)
{
    Json r = shell->eval(R"(
        const out = [];
        for (const path of ['/', '/index.html', '/parvelot/ipc.js', '/parvelot/runtime.js', '/no-such-file']) {
          const response = await fetch(path);
          out.push(path + ' ' + response.status + ' ' + response.headers.get('Content-Security-Policy'));
        }
        return out;)");
    ASSERT_TRUE(r.is_array());
    for (const Json& line : r) {
        std::string text = line.get<std::string>();
        // The status is not checked, so the missing file's answer must carry the policy too; a
        // missing header becomes the text null in the line and fails both checks.
        EXPECT_NE(text.find("default-src 'self'"), std::string::npos) << text;
        EXPECT_NE(text.find("frame-src 'none'"), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace guitest
