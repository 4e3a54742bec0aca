// The shell context's open-file dialog, answered the way GTK answers a user.
#include <gtest/gtest.h>

#include <fstream>
#include <future>

#include "harness.h"

namespace guitest {
namespace {

// The open-file dialog that the shell shows, once it is up.
GtkFileChooserDialog* findDialog()
{
    // Keeps the last visible file-chooser dialog among all toplevels, so a hidden dialog left from
    // an earlier call is skipped; null means none is showing.
    GtkFileChooserDialog* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next)
        if (GTK_IS_FILE_CHOOSER_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
            found = GTK_FILE_CHOOSER_DIALOG(w->data);
    // Only the list is freed; the windows in it are not referenced by it.
    g_list_free(windows);
    return found;
}

// Each test starts a fresh program and shell and waits for its first load, so the dialog has a
// shown window to be transient for.
class FileDialog : public testing::Test {
protected:
    void SetUp() override
    {
        shell = std::make_unique<ShellUnderTest>(program.options());
        ASSERT_TRUE(shell->waitForLoads(1));
    }

    // Opens the dialog from another thread, as a bound operation does.
    std::future<shell::Result<std::string>> open(shell::OpenDialogOptions options = {})
    {
        shell::ContextPtr ctx = shell->shell().context();
        // The lambda copies ctx, keeping the context alive while the call blocks on a separate
        // thread.
        return std::async(std::launch::async, [ctx, options] { return ctx->openFileDialog(options); });
    }

    GtkFileChooserDialog* waitForDialog()
    {
        GtkFileChooserDialog* dialog = nullptr;
        // The assignment inside the predicate hands back the dialog from the last poll; on timeout
        // a failure is recorded and null returned, which callers assert against.
        EXPECT_TRUE(waitUntil([&] { return (dialog = findDialog()) != nullptr; }));
        return dialog;
    }

    shell::Result<std::string> answer(std::future<shell::Result<std::string>>& pending)
    {
        // get() is reached only once the future is ready, so the thread turning the main loop is
        // never blocked.
        EXPECT_TRUE(waitUntil([&] { return pending.wait_for(0s) == std::future_status::ready; }));
        return pending.get();
    }

    Program program;
    std::unique_ptr<ShellUnderTest> shell;
};

TEST_F(FileDialog, ChoosingAFileGivesItsPath)
{
    TempDir dir;
    std::filesystem::path file = dir.path() / "report 1.txt";
    // The space in the name checks that the path comes back unchanged.
    std::ofstream(file) << "x";
    auto pending = open({.title = "Select File", .defaultDirectory = "", .defaultFilename = "", .filters = {}});
    GtkFileChooserDialog* dialog = waitForDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "Select File");
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)), shell->gtkWindow());
    EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(dialog)));
    EXPECT_FALSE(gtk_file_chooser_get_select_multiple(GTK_FILE_CHOOSER(dialog)));
    // With no filter given, the one filter is "All Files (*.*)".
    GSList* filters = gtk_file_chooser_list_filters(GTK_FILE_CHOOSER(dialog));
    ASSERT_EQ(g_slist_length(filters), 1u);
    EXPECT_STREQ(gtk_file_filter_get_name(GTK_FILE_FILTER(filters->data)), "All Files (*.*)");
    g_slist_free(filters);

    // The chooser may not report the selection at once, so the test waits until it returns exactly
    // this file before accepting.
    ASSERT_TRUE(gtk_file_chooser_select_filename(GTK_FILE_CHOOSER(dialog), file.c_str()));
    ASSERT_TRUE(waitUntil([&] {
        char* chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
        bool ok = chosen && file == chosen;
        g_free(chosen);
        return ok;
    }));
    // Accepting closes the dialog, which the final findDialog() check confirms.
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    shell::Result<std::string> r = answer(pending);
    ASSERT_TRUE(r) << *r.error;
    EXPECT_EQ(r.value, file.string());
    EXPECT_EQ(findDialog(), nullptr);
}

TEST_F(FileDialog, CancelAndEscapeGiveTheEmptyTextWithoutAnError)
{
    // DELETE_EVENT is the response a dialog gets when closed by its frame or Escape; both must
    // give the empty text and no error.
    for (GtkResponseType response : {GTK_RESPONSE_CANCEL, GTK_RESPONSE_DELETE_EVENT}) {
        auto pending = open();
        GtkFileChooserDialog* dialog = waitForDialog();
        ASSERT_NE(dialog, nullptr);
        gtk_dialog_response(GTK_DIALOG(dialog), response);
        shell::Result<std::string> r = answer(pending);
        EXPECT_TRUE(r) << *r.error;
        EXPECT_EQ(r.value, "");
    }
}

TEST_F(FileDialog, TheWindowKeepsWorkingWhileTheDialogIsOpen)
{
    auto pending = open();
    GtkFileChooserDialog* dialog = waitForDialog();
    ASSERT_NE(dialog, nullptr);
    // A script call completing here shows the window's loop still runs while the dialog is up.
    EXPECT_EQ(shell->eval("return parvelot.main.App.Greet('Ann');"), "Hello Ann, It's show time!");
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    EXPECT_TRUE(answer(pending));
}

TEST_F(FileDialog, FromTheWindowsThreadItFailsInsteadOfHanging)
{
    // Called directly, this runs on the test's thread, the one that runs the window's main loop.
    shell::Result<std::string> r = shell->shell().context()->openFileDialog({});
    ASSERT_FALSE(r);
    EXPECT_EQ(*r.error, "the open-file dialog cannot be shown from the window's thread");
}

}  // namespace
}  // namespace guitest
