// The bridge scripts as the page server hands them out, the origin check, and the
// window options' size rules.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "shell/bridge.h"
#include "shell/origin.h"
#include "shell/scripts.h"
#include "shell/window_options.h"

namespace {

// Reads a file of the source tree in binary mode, so comparisons are byte for byte with no
// line-end translation.
std::string readSource(const std::string& relative)
{
    std::ifstream in(std::string(PARVELOT_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(EmbeddedScripts, HoldTheSourceFilesByteForByteSortedByPath)
{
    shell::EmbeddedTree tree = shell::shellScripts();
    // Exactly two scripts, ordered by path.
    ASSERT_EQ(tree.size(), 2u);
    EXPECT_EQ(tree[0].path, "ipc.js");
    EXPECT_EQ(tree[1].path, "runtime.js");
    EXPECT_EQ(tree[0].bytes, readSource("shell/scripts/ipc.js"));
    EXPECT_EQ(tree[1].bytes, readSource("shell/scripts/runtime.js"));
}

TEST(EmbeddedScripts, TheRuntimeScriptCarriesTheBoundOperations)
{
    struct Object {
        std::string A(std::string s) { return s; }
        void B() {}
    } object;
    // One group with two operations: one that takes and returns a string, and one that returns
    // void.
    auto table = shell::OperationTable::create(
        {{.group = "main", .className = "Object",
          .operations = {shell::method("A", object, &Object::A), shell::method("B", object, &Object::B)}}});
    ASSERT_TRUE(table);
    std::string script = shell::runtimeScript(table.value);
    EXPECT_NE(script.find(R"(var operations = ["main.Object.A","main.Object.B"];)"), std::string::npos);
    EXPECT_EQ(script.find("/*OPERATIONS*/"), std::string::npos);
    EXPECT_EQ(shell::ipcScript(), readSource("shell/scripts/ipc.js"));
}

TEST(AnswerScript, SettlesTheCallOrReportsItOnTheConsole)
{
    // The result text holds a closing script tag and a 0xff byte that is not valid UTF-8, and the
    // error is empty. The expected JSON lists its keys alphabetically, keeps "</script>" as it is
    // and turns 0xff into U+FFFD (EF BF BD).
    std::string script = shell::Bridge::answerScript("t:1", {"Hello </script> \xff", ""});
    EXPECT_NE(script.find("window.parvelotAnswer(a)"), std::string::npos);
    EXPECT_NE(script.find("console.warn"), std::string::npos);
    // Text that is not UTF-8 (a path from the system) is replaced, never thrown on.
    EXPECT_NE(script.find("{\"error\":\"\",\"id\":\"t:1\",\"result\":\"Hello </script> \xef\xbf\xbd\"}"),
              std::string::npos)
        << script;
}

TEST(Origin, OnlyTheStartAddressOriginIsOwn)
{
    struct Case {
        const char* uri;
        bool own;
    };
    // Scheme and host match ignoring case, and a path or query may follow. A longer host, a port,
    // user info or another scheme makes the origin foreign, as do about:, data: and the empty
    // string.
    const Case cases[] = {
        {"parvelot://app.localhost/", true},
        {"parvelot://app.localhost/send.html", true},
        {"parvelot://app.localhost", true},
        {"parvelot://app.localhost?x", true},
        {"PARVELOT://App.Localhost/index.html", true},
        {"parvelot://app.localhost.example/", false},
        {"parvelot://app.localhost:8080/", false},
        {"parvelot://app.localhost@evil/", false},
        {"parvelot://other.localhost/", false},
        {"http://app.localhost/", false},
        {"about:blank", false},
        {"about:srcdoc", false},
        {"data:text/html,x", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(shell::isOwnOrigin(c.uri), c.own) << c.uri;
}

TEST(WindowOptions, SizesAreMadeConsistent)
{
    struct Case {
        int w, h, minW, minH, maxW, maxH;
        int outW, outH, outMinW, outMinH;
    };
    const Case cases[] = {
        {420, 700, 420, 700, 0, 0, 420, 700, 420, 700},    // the program's own: nothing changes
        {300, 300, 420, 700, 0, 0, 420, 700, 420, 700},    // raised to the minimum
        {900, 900, 100, 100, 800, 600, 800, 600, 100, 100},  // lowered to the maximum
        {500, 500, 900, 900, 600, 700, 600, 700, 600, 700},  // a minimum above the maximum is lowered
    };
    for (const Case& c : cases) {
        shell::WindowOptions o;
        o.width = c.w;
        o.height = c.h;
        o.minWidth = c.minW;
        o.minHeight = c.minH;
        o.maxWidth = c.maxW;
        o.maxHeight = c.maxH;
        // A maximum of 0 leaves a size unbounded. In the last case the 900×900 minimum is cut to
        // the 600×700 maximum, and then the 500×500 size is raised to that new minimum.
        shell::normaliseSizes(o);
        EXPECT_EQ(o.width, c.outW);
        EXPECT_EQ(o.height, c.outH);
        EXPECT_EQ(o.minWidth, c.outMinW);
        EXPECT_EQ(o.minHeight, c.outMinH);
    }
}

}  // namespace
