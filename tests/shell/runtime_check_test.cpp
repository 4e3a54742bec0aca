#include "shell/runtime_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using shell::Result;
using shell::RuntimeVersion;

// Up to four leading dot-separated numbers are read and a missing or non-numeric part reads as 0,
// so "94.0.992.x" gives {94, 0, 992, 0} and "canary" gives all zeros. Anything past the fourth
// number, such as ".7" or " beta", is dropped.
TEST(ParseRuntimeVersion, ReadsFourNumbersAndIgnoresTheRest)
{
    struct Case {
        const char* text;
        RuntimeVersion want;
    };
    const Case cases[] = {
        {"94.0.992.31", {94, 0, 992, 31}},
        {"120.0.2210.91", {120, 0, 2210, 91}},
        {"94.0.992.31 beta", {94, 0, 992, 31}},
        {"94.0.992.31.7", {94, 0, 992, 31}},
        {"94.0.992", {94, 0, 992, 0}},
        {"95", {95, 0, 0, 0}},
        {"94.0.992.x", {94, 0, 992, 0}},
        {"", {0, 0, 0, 0}},
        {"canary", {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        // Streaming c.text names the failing case in the message.
        EXPECT_EQ(shell::parseRuntimeVersion(c.text), c.want) << c.text;
    }
}

// Records every call and answers from a script.
class FakePlatform : public shell::RuntimePlatform {
public:
    // The defaults script the quiet path: no version is found, the user declines, the download
    // yields a fixed path, the installer exits with 0 and removal reports no error.
    Result<std::optional<std::string>> lookup = Result<std::optional<std::string>>::ok(std::nullopt);
    bool answerOk = false;
    Result<std::string> download = Result<std::string>::ok("C:\\Temp\\MicrosoftEdgeWebview2Setup.exe");
    Result<std::optional<std::uint32_t>> run = Result<std::optional<std::uint32_t>>::ok(0u);
    std::optional<std::string> remove;

    // One entry per override call; run and remove carry their path, so a test also sees that the
    // downloaded path reaches both of them.
    std::vector<std::string> calls;
    // Title and text of confirm and error boxes in the order shown, so after a failed install
    // boxes[1] is the error that follows the question.
    std::vector<std::pair<std::string, std::string>> boxes;

    Result<std::optional<std::string>> installedVersion() override
    {
        calls.push_back("lookup");
        return lookup;
    }
    bool confirm(const std::string& title, const std::string& text) override
    {
        calls.push_back("confirm");
        boxes.emplace_back(title, text);
        return answerOk;
    }
    void showError(const std::string& title, const std::string& text) override
    {
        calls.push_back("error");
        boxes.emplace_back(title, text);
    }
    Result<std::string> downloadInstaller() override
    {
        calls.push_back("download");
        return download;
    }
    Result<std::optional<std::uint32_t>> runInstaller(const std::string& path) override
    {
        calls.push_back("run " + path);
        return run;
    }
    std::optional<std::string> removeInstaller(const std::string& path) override
    {
        calls.push_back("remove " + path);
        // A string here is the removal's error text; nullopt means the file was removed.
        return remove;
    }
};

// Named copies with static lifetime, so the reference member of the later Case table has something
// lasting to bind to.
const std::string missing(shell::runtimeMissingText);
const std::string outdated(shell::runtimeOutdatedText);
const std::string title(shell::runtimeBoxTitle);

TEST(RuntimeCheck, UsableVersionPassesSilently)
{
    for (const char* v : {"94.0.992.31", "94.0.992.32", "94.0.993.0", "94.1.0.0", "95.0.0.0",
                          "120.0.2210.91", "94.0.992.31 beta"}) {
        FakePlatform p;
        p.lookup = Result<std::optional<std::string>>::ok(v);
        EXPECT_EQ(shell::checkWebViewRuntime(p), std::nullopt) << v;
        EXPECT_EQ(p.calls, std::vector<std::string>{"lookup"}) << v;
    }
}

TEST(RuntimeCheck, MissingOrOlderRuntimeAsksWithTheMatchingText)
{
    struct Case {
        std::optional<std::string> found;
        const std::string& text;
    };
    const Case cases[] = {
        {std::nullopt, missing},
        {"", missing},          // left behind by an uninstall
        {"0.0.0.0", missing},   // likewise
        {"94.0.992.30", outdated},
        {"94.0.991.99", outdated},
        {"93.9.9999.9999", outdated},
        {"9.0.992.31", outdated},  // numbers, not texts, are compared
        {"beta", outdated},
    };
    for (const auto& c : cases) {
        FakePlatform p;
        p.lookup = Result<std::optional<std::string>>::ok(c.found);
        // answerOk stays false, so the user declines and the result is runtimeDeclinedText
        // whichever text was asked.
        EXPECT_EQ(shell::checkWebViewRuntime(p), std::string(shell::runtimeDeclinedText));
        ASSERT_EQ(p.boxes.size(), 1u);
        EXPECT_EQ(p.boxes[0].first, title);
        EXPECT_EQ(p.boxes[0].second, c.text) << c.found.value_or("(none)");
        // The extra parentheses keep the commas in the braced list from splitting the macro's
        // arguments.
        EXPECT_EQ(p.calls, (std::vector<std::string>{"lookup", "confirm"}));
    }
}

TEST(RuntimeCheck, FailedLookupEndsTheStartWithItsTextAndNoBox)
{
    FakePlatform p;
    // The lookup's failure text is returned unchanged and neither box is shown.
    p.lookup = Result<std::optional<std::string>>::fail("Access is denied.");
    EXPECT_EQ(shell::checkWebViewRuntime(p), "Access is denied.");
    EXPECT_EQ(p.calls, std::vector<std::string>{"lookup"});
}

TEST(RuntimeCheck, OkInstallsAndPassesWhenTheInstallerSucceeds)
{
    // Exit code 0 and no exit code at all both count as success.
    for (auto code : {std::optional<std::uint32_t>{0u}, std::optional<std::uint32_t>{}}) {
        FakePlatform p;
        p.answerOk = true;
        p.run = Result<std::optional<std::uint32_t>>::ok(code);
        EXPECT_EQ(shell::checkWebViewRuntime(p), std::nullopt);
        EXPECT_EQ(p.calls, (std::vector<std::string>{
                               "lookup", "confirm", "download",
                               "run C:\\Temp\\MicrosoftEdgeWebview2Setup.exe",
                               "remove C:\\Temp\\MicrosoftEdgeWebview2Setup.exe"}));
    }
}

TEST(RuntimeCheck, FailuresAfterOkShowAnErrorBoxWithTheirText)
{
    const std::string failedInstall(shell::runtimeInstallFailedText);
    struct Case {
        const char* what;
        // A plain function pointer; the captureless lambdas in the table convert to it.
        void (*arrange)(FakePlatform&);
        std::string text;
        std::vector<std::string> calls;
    };
    const std::string installer = "C:\\Temp\\MicrosoftEdgeWebview2Setup.exe";
    // Only a failed download skips run and remove; once the installer exists it is removed even if
    // it did not start, and the error box comes after that. A removal error ends the start even
    // though the installer exited with 0. Any non-zero exit code gives runtimeInstallFailedText
    // instead of a system message.
    const Case cases[] = {
        {"download fails",
         [](FakePlatform& p) { p.download = Result<std::string>::fail("The server name or address could not be resolved"); },
         "The server name or address could not be resolved",
         {"lookup", "confirm", "download", "error"}},
        {"installer does not start",
         [](FakePlatform& p) { p.run = Result<std::optional<std::uint32_t>>::fail("Access is denied."); },
         "Access is denied.",
         {"lookup", "confirm", "download", "run " + installer, "remove " + installer, "error"}},
        {"installer cannot be deleted",
         [](FakePlatform& p) { p.remove = "The process cannot access the file."; },
         "The process cannot access the file.",
         {"lookup", "confirm", "download", "run " + installer, "remove " + installer, "error"}},
        {"installer fails",
         [](FakePlatform& p) { p.run = Result<std::optional<std::uint32_t>>::ok(0x80040c01u); },
         failedInstall,
         {"lookup", "confirm", "download", "run " + installer, "remove " + installer, "error"}},
        {"installer fails with 1",
         [](FakePlatform& p) { p.run = Result<std::optional<std::uint32_t>>::ok(1u); },
         failedInstall,
         {"lookup", "confirm", "download", "run " + installer, "remove " + installer, "error"}},
    };
    for (const auto& c : cases) {
        FakePlatform p;
        p.answerOk = true;
        c.arrange(p);
        EXPECT_EQ(shell::checkWebViewRuntime(p), c.text) << c.what;
        EXPECT_EQ(p.calls, c.calls) << c.what;
        ASSERT_EQ(p.boxes.size(), 2u) << c.what;
        // The second box is the error under errorBoxTitle, carrying the same text that
        // checkWebViewRuntime returns.
        EXPECT_EQ(p.boxes[1], std::make_pair(std::string(shell::errorBoxTitle), c.text)) << c.what;
    }
}

}  // namespace
