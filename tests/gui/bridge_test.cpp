// The script bridge as the pages meet it: the binding object, round trips,
// rejection texts, calls that run side by side, answers for a page that is gone.
#include <gtest/gtest.h>

#include "harness.h"
#include "probe.h"

namespace guitest {
namespace {

class Bridge : public ProbedShell {
protected:
    // The rejection text of a call, or "fulfilled: <value>".
    std::string outcome(const std::string& call)
    {
        Json r = shell->eval("try { const v = await " + call +
                             "; return 'fulfilled: ' + JSON.stringify(v); }"
                             " catch (e) { return typeof e === 'string' ? e : 'not a plain text: ' + String(e); }");
        return r.is_string() ? r.get<std::string>() : r.dump();
    }
};

TEST(BindingObject, HoldsExactlyTheSixOperationsOfTheProgram)
{
    Program program;
    ShellUnderTest shell(program.options());
    ASSERT_TRUE(shell.waitForLoads(1));
    Json paths = shell.eval(R"(
        const paths = [];
        for (const [group, classes] of Object.entries(parvelot))
          for (const [cls, ops] of Object.entries(classes))
            for (const [op, fn] of Object.entries(ops))
              paths.push(group + '.' + cls + '.' + op + ':' + typeof fn);
        return paths.sort();)");
    EXPECT_EQ(paths, Json({"controllers.Controller.GetInternalIP:function", "controllers.Controller.OpenFileDialog:function",
                           "controllers.Controller.QuitReceive:function", "controllers.Controller.Receive:function",
                           "controllers.Controller.Send:function", "main.App.Greet:function"}));
    // Startup is the start-up hook, not a bound operation: calling it is a script error.
    ScriptResult startup = shell.run("return parvelot.controllers.Controller.Startup();");
    EXPECT_FALSE(startup.ok);
    EXPECT_NE(startup.error.find("TypeError"), std::string::npos) << startup.error;
}

TEST_F(Bridge, GreetRoundTrip)
{
    EXPECT_EQ(outcome("parvelot.main.App.Greet('Ann')"), "fulfilled: \"Hello Ann, It's show time!\"");
    EXPECT_EQ(outcome("parvelot.main.App.Greet('')"), "fulfilled: \"Hello , It's show time!\"");
    // null and undefined give the empty text.
    EXPECT_EQ(outcome("parvelot.main.App.Greet(null)"), "fulfilled: \"Hello , It's show time!\"");
    EXPECT_EQ(outcome("parvelot.main.App.Greet(undefined)"), "fulfilled: \"Hello , It's show time!\"");
    // Unicode passes both ways unchanged.
    EXPECT_EQ(outcome("parvelot.main.App.Greet('\u6587\u4ef6 \"q\"')"),
              "fulfilled: \"Hello \u6587\u4ef6 \\\"q\\\", It's show time!\"");
}

TEST_F(Bridge, BadCallsAreRejectedWithPlainTexts)
{
    struct Case {
        const char* call;
        const char* rejection;
    };
    const Case cases[] = {
        {"parvelot.main.App.Greet()",
         "error parsing arguments: received 0 arguments to method 'main.App.Greet', expected 1"},
        {"parvelot.main.App.Greet('a', 'b')",
         "error parsing arguments: received 2 arguments to method 'main.App.Greet', expected 1"},
        {"parvelot.controllers.Controller.Send('/tmp/x')",
         "error parsing arguments: received 1 arguments to method 'controllers.Controller.Send', expected 2"},
        {"parvelot.controllers.Controller.Send('/tmp/x', '127.0.0.1:1', 'extra')",
         "error parsing arguments: received 3 arguments to method 'controllers.Controller.Send', expected 2"},
        {"parvelot.controllers.Controller.GetInternalIP(1)",
         "error parsing arguments: received 1 arguments to method 'controllers.Controller.GetInternalIP', expected 0"},
        {"parvelot.main.App.Greet(5)",
         "error parsing arguments: [json.exception.type_error.302] type must be string, but is number"},
        {"parvelot.main.App.Greet(true)",
         "error parsing arguments: [json.exception.type_error.302] type must be string, but is boolean"},
        {"parvelot.main.App.Greet(['Ann'])",
         "error parsing arguments: [json.exception.type_error.302] type must be string, but is array"},
        {"parvelot.main.App.Greet({name: 'Ann'})",
         "error parsing arguments: [json.exception.type_error.302] type must be string, but is object"},
        {"parvelot.tests.Probe.Fail('no internal IP found')", "no internal IP found"},
        {"parvelot.tests.Probe.Throw()", "method 'tests.Probe.Throw' failed: boom"},
    };
    for (const Case& c : cases) EXPECT_EQ(outcome(c.call), c.rejection) << c.call;
    // A refused call never reached the operation.
    EXPECT_EQ(outcome("parvelot.tests.Probe.Hit()"),
              "error parsing arguments: received 0 arguments to method 'tests.Probe.Hit', expected 1");
    EXPECT_TRUE(probe.seen().empty());
}

TEST_F(Bridge, CallsRunSideBySideAndAnswerInAnyOrder)
{
    // Block() holds its thread until Release() runs: if calls were serialised, or
    // ran on the window's thread, this would never settle.
    Json r = shell->eval(R"(
        const order = [];
        const blocked = parvelot.tests.Probe.Block().then(v => { order.push('block:' + v); });
        const greeting = await parvelot.main.App.Greet('Ann');
        order.push('greet');
        await parvelot.tests.Probe.Release();
        await blocked;
        return order;)");
    EXPECT_EQ(r, Json({"greet", "block:unblocked"}));
}

TEST_F(Bridge, AnAnswerForAPageThatIsGoneIsDroppedByTheLoadedPage)
{
    shell->eval("parvelot.tests.Probe.Block(); return true;");
    ASSERT_TRUE(waitUntil([&] { return probe.blockedCalls() == 1; }));
    int loads = shell->shell().loadsFinished();
    shell->eval("location.reload(); return true;");
    ASSERT_TRUE(shell->waitForLoads(loads + 1));
    // The new page records its console warnings, then the old call ends.
    shell->eval("window.warnings = []; const warn = console.warn;"
                "console.warn = (...a) => { window.warnings.push(a.join(' ')); warn(...a); }; return true;");
    probe.Release();
    ASSERT_TRUE(waitUntil([&] {
        ScriptResult r = shell->run("return window.warnings.length;");
        return r.ok && r.value == 1;
    }));
    Json warning = shell->eval("return window.warnings[0];");
    EXPECT_NE(warning.get<std::string>().find("dropped"), std::string::npos) << warning;
    // The page goes on working.
    EXPECT_EQ(outcome("parvelot.main.App.Greet('Ann')"), "fulfilled: \"Hello Ann, It's show time!\"");
}

}  // namespace
}  // namespace guitest
