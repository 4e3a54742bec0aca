/*
 * Tests the controller's open-file dialog and App::Greet. Before Startup, OpenFileDialog returns
 * an error. After Startup with a shell context, it asks that context for the dialog and hands back
 * the context's answer, whether that is a path, an empty cancel or an error. FakeContext stands in
 * for the shell: it returns a fixed answer and records the options it received and how many times
 * it was called.
 */
#include <gtest/gtest.h>

#include <mutex>

#include "app.h"
#include "capture_log.h"
#include "controllers/controller.h"

namespace {

// A shell context whose dialog answers with what the test set, and remembers
// what it was asked to show.
class FakeContext : public shell::Context {
public:
    // The answer is fixed at construction and returned unchanged on every call.
    explicit FakeContext(shell::Result<std::string> answer) : answer_(std::move(answer)) {}

    shell::Result<std::string> openFileDialog(const shell::OpenDialogOptions& options) override
    {
        // The lock serialises concurrent calls; the tests read asked and calls only after
        // OpenFileDialog has returned on the same thread.
        std::lock_guard lock(mutex_);
        asked = options;
        ++calls;
        return answer_;
    }

    std::mutex mutex_;
    shell::OpenDialogOptions asked;
    int calls = 0;

private:
    shell::Result<std::string> answer_;
};

class DialogTest : public ::testing::Test {
protected:
    testing_support::CaptureLog log;
    // The controller has no target folder and no events, and is not started, so it has no shell
    // context until Startup.
    controllers::Controller controller{controllers::ControllerOptions{{}, log.sink(), nullptr}};
};

TEST_F(DialogTest, BeforeStartupIsAnErrorWithAClearText)
{
    const auto result = controller.OpenFileDialog();
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.value, "");
    // Only the "not ready" fragment is matched, not the whole message.
    EXPECT_NE(result.error->find("not ready"), std::string::npos) << *result.error;
}

TEST_F(DialogTest, AsksTheShellForOneFileTitledOpenFile)
{
    auto context = std::make_shared<FakeContext>(shell::Result<std::string>::ok("/home/u/a.txt"));
    controller.Startup(context);
    const auto result = controller.OpenFileDialog();
    EXPECT_FALSE(result.error);
    EXPECT_EQ(result.value, "/home/u/a.txt");
    EXPECT_EQ(context->calls, 1);
    EXPECT_EQ(context->asked.title, "Open File");
    // The dialog is opened with no default folder, default file name or filters.
    EXPECT_EQ(context->asked.defaultDirectory, "");
    EXPECT_EQ(context->asked.defaultFilename, "");
    EXPECT_TRUE(context->asked.filters.empty());
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(DialogTest, PassesCancelAndShellErrorsOn)
{
    // A cancelled dialog comes back as an ok empty string: no error and an empty value.
    controller.Startup(std::make_shared<FakeContext>(shell::Result<std::string>::ok("")));
    const auto cancelled = controller.OpenFileDialog();
    EXPECT_FALSE(cancelled.error);
    EXPECT_EQ(cancelled.value, "");

    // A second Startup replaces the context, and the shell's error text passes through word for
    // word.
    controller.Startup(std::make_shared<FakeContext>(shell::Result<std::string>::fail("no display")));
    const auto failed = controller.OpenFileDialog();
    ASSERT_TRUE(failed.error);
    EXPECT_EQ(*failed.error, "no display");
    EXPECT_EQ(failed.value, "");
}

TEST(Greet, PutsTheNameInUnchanged)
{
    App app;
    EXPECT_EQ(app.Greet("Ann"), "Hello Ann, It's show time!");
    EXPECT_EQ(app.Greet(""), "Hello , It's show time!");
    // The name goes in as-is: spaces are kept and "%s" is not treated as a format.
    EXPECT_EQ(app.Greet(" 张三 %s "), "Hello  张三 %s , It's show time!");
}

}  // namespace
