// The binder and the operation table: argument counts, null and undefined, wrong
// kinds, results and errors of each shape, and an operation that throws.
#include <gtest/gtest.h>

#include <stdexcept>

#include "shell/operation_table.h"

namespace {

using shell::Json;

// Records each call that runs, with its argument for Echo, so a case can tell whether the table
// reached the method or refused the call first; Twice is const and records nothing.
struct Sample {
    std::vector<std::string> ran;  // what ran, with its arguments

    std::string Echo(std::string text)
    {
        ran.push_back("Echo:" + text);
        return text;
    }
    std::string Join(std::string a, std::string b)
    {
        ran.push_back("Join");
        return a + "|" + b;
    }
    void Nothing() { ran.push_back("Nothing"); }
    shell::Result<std::string> Lookup(std::string key)
    {
        ran.push_back("Lookup");
        // The key "missing" gives a failed Result, which the table passes on as the rejection text
        // unchanged, with a null result and no log line.
        if (key == "missing") return shell::Result<std::string>::fail("no internal IP found");
        return shell::Result<std::string>::ok("found " + key);
    }
    int Twice(int n) const { return 2 * n; }
    // Throw raises a std::exception whose message ends up in the rejection; ThrowOther raises an
    // int, which the table reports as "unknown exception".
    std::string Throw() { throw std::runtime_error("disk on fire"); }
    std::string ThrowOther() { throw 42; }
};

class Binder : public testing::Test {
protected:
    void SetUp() override
    {
        // Paths are the group, class name and operation name joined by dots, so these become
        // "main.Sample.Echo" and so on; Twice is bound through a const reference to match its
        // const member function.
        auto created = shell::OperationTable::create({
            {.group = "main",
             .className = "Sample",
             .operations = {shell::method("Echo", sample, &Sample::Echo), shell::method("Join", sample, &Sample::Join),
                            shell::method("Nothing", sample, &Sample::Nothing),
                            shell::method("Lookup", sample, &Sample::Lookup),
                            shell::method("Twice", static_cast<const Sample&>(sample), &Sample::Twice),
                            shell::method("Throw", sample, &Sample::Throw),
                            shell::method("ThrowOther", sample, &Sample::ThrowOther)}},
        });
        // create reports failure in its error field, so printing it shows why the bindings were
        // refused.
        ASSERT_TRUE(created) << *created.error;
        table = std::move(created.value);
    }

    Sample sample;
    shell::OperationTable table;
};

// One row of the table test: the call made, what the answer must carry, and whether Sample saw the
// call.
struct Case {
    const char* name;
    const char* path;
    const char* args;      // JSON list as a page would send it
    Json result;           // the fulfilled value
    const char* error;     // the rejection text, "" when fulfilled
    bool runs;             // whether the operation ran
};

TEST_F(Binder, DecodesRunsAndAnswersEveryShape)
{
    const std::string prefix = "error parsing arguments: ";
    // Worked rows: [null] reaches Echo as "" and returns ""; Join with ["a", null] yields "a|";
    // Twice with [21] answers 42. Count mismatches and JSON type errors are refused before the
    // method runs.
    const Case cases[] = {
        {"text", "main.Sample.Echo", R"(["Ann"])", "Ann", "", true},
        {"empty text", "main.Sample.Echo", R"([""])", "", "", true},
        {"null is the empty text", "main.Sample.Echo", "[null]", "", "", true},
        {"unicode", "main.Sample.Echo", R"(["文件 \"q\""])", "文件 \"q\"", "", true},
        {"two texts", "main.Sample.Join", R"(["a", null])", "a|", "", true},
        {"no result is null", "main.Sample.Nothing", "[]", nullptr, "", true},
        {"result without error", "main.Sample.Lookup", R"(["k"])", "found k", "", true},
        {"result with error", "main.Sample.Lookup", R"(["missing"])", nullptr, "no internal IP found", true},
        {"a number parameter", "main.Sample.Twice", "[21]", 42, "", false},
        {"too few", "main.Sample.Join", R"(["a"])", nullptr,
         "received 1 arguments to method 'main.Sample.Join', expected 2", false},
        {"too many", "main.Sample.Join", R"(["a","b","c"])", nullptr,
         "received 3 arguments to method 'main.Sample.Join', expected 2", false},
        {"none for one", "main.Sample.Echo", "[]", nullptr,
         "received 0 arguments to method 'main.Sample.Echo', expected 1", false},
        {"one for none", "main.Sample.Nothing", "[1]", nullptr,
         "received 1 arguments to method 'main.Sample.Nothing', expected 0", false},
        {"number for text", "main.Sample.Echo", "[5]", nullptr,
         "[json.exception.type_error.302] type must be string, but is number", false},
        {"boolean for text", "main.Sample.Echo", "[false]", nullptr,
         "[json.exception.type_error.302] type must be string, but is boolean", false},
        {"list for text", "main.Sample.Echo", R"([["a"]])", nullptr,
         "[json.exception.type_error.302] type must be string, but is array", false},
        {"object for text", "main.Sample.Echo", R"([{"a":1}])", nullptr,
         "[json.exception.type_error.302] type must be string, but is object", false},
        {"second argument wrong", "main.Sample.Join", R"(["a", 1.5])", nullptr,
         "[json.exception.type_error.302] type must be string, but is number", false},
        {"text for number", "main.Sample.Twice", R"(["2"])", nullptr,
         "[json.exception.type_error.302] type must be number, but is string", false},
    };
    for (const Case& c : cases) {
        // Cleared for each row so the runs check sees only this call.
        sample.ran.clear();
        // Stderr is captured around the single call so the log check below sees only that call's
        // output.
        testing::internal::CaptureStderr();
        shell::Answer answer = table.call(c.path, Json::parse(c.args));
        std::string log = testing::internal::GetCapturedStderr();
        // A row is a refusal when its text begins with the count message or a JSON library error;
        // refusals gain the "error parsing arguments: " prefix, while an error the operation
        // returns, as in the Lookup row, is expected unchanged.
        bool refused = std::string(c.error).find("received ") == 0 || std::string(c.error).find("[json.") == 0;
        std::string expected = refused ? prefix + c.error : c.error;
        EXPECT_EQ(answer.error, expected) << c.name;
        EXPECT_EQ(answer.result, c.result) << c.name;
        // The Twice row says false for runs only because the const method leaves no trace, so the
        // check is skipped for it.
        if (std::string(c.path) != "main.Sample.Twice") {  // const: it records nothing
            EXPECT_EQ(!sample.ran.empty(), c.runs) << c.name;
        }
        // A refused call is logged as an error line with the same text; an error
        // the operation returns is not logged.
        EXPECT_EQ(log, refused ? "ERR | " + expected + "\n" : "") << c.name;
    }
}

TEST_F(Binder, AnExceptionInsideAnOperationBecomesARejection)
{
    // Both exception kinds become a rejection naming the path with "failed:", and each is logged
    // once as an ERR line.
    for (auto [path, text] : {std::pair{"main.Sample.Throw", "method 'main.Sample.Throw' failed: disk on fire"},
                              std::pair{"main.Sample.ThrowOther", "method 'main.Sample.ThrowOther' failed: unknown exception"}}) {
        testing::internal::CaptureStderr();
        shell::Answer answer = table.call(path, Json::array());
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(answer.error, text);
        EXPECT_EQ(answer.result, nullptr);
        EXPECT_EQ(log, std::string("ERR | ") + text + "\n");
    }
}

TEST_F(Binder, AnUnknownPathIsRejected)
{
    testing::internal::CaptureStderr();
    // Captured only to keep any log line out of the test output; its text is not checked.
    shell::Answer answer = table.call("main.Sample.Startup", Json::array());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer.error, "unknown method 'main.Sample.Startup'");
}

TEST_F(Binder, KeepsThePathsInBindingOrder)
{
    // Paths come back in the order they were bound, not sorted: Echo before Join before Nothing.
    EXPECT_EQ(table.paths(),
              (std::vector<std::string>{"main.Sample.Echo", "main.Sample.Join", "main.Sample.Nothing",
                                        "main.Sample.Lookup", "main.Sample.Twice", "main.Sample.Throw",
                                        "main.Sample.ThrowOther"}));
}

TEST(OperationTable, RefusesAPathBoundTwiceAndNamelessBindings)
{
    Sample sample;
    // Two bindings with the same group and class name each bind Echo, so the path main.A.Echo
    // appears twice and create fails naming it.
    auto twice = shell::OperationTable::create(
        {{.group = "main", .className = "A", .operations = {shell::method("Echo", sample, &Sample::Echo)}},
         {.group = "main", .className = "A", .operations = {shell::method("Echo", sample, &Sample::Echo)}}});
    ASSERT_FALSE(twice);
    EXPECT_EQ(*twice.error, "cannot bind value to app: main.A.Echo is bound twice");
    // An empty group is refused; only the message's common prefix is checked.
    auto nameless = shell::OperationTable::create({{.group = "", .className = "A", .operations = {}}});
    ASSERT_FALSE(nameless);
    EXPECT_EQ(nameless.error->rfind("cannot bind value to app: ", 0), 0u);
}

}  // namespace
