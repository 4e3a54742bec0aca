// The window and its web view inside the test process: when it shows, its size,
// icon and background, and what survives a restart.
#include <gtest/gtest.h>

#include "harness.h"

namespace guitest {
namespace {

TEST(Window, StaysHiddenUntilTheFirstPageHasLoaded)
{
    // Visibility is read at once after construction, then again after the first load has finished.
    Program program;
    ShellUnderTest shell(program.options());
    EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(shell.gtkWindow())));
    ASSERT_TRUE(shell.waitForLoads(1));
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(shell.gtkWindow())));
    EXPECT_STREQ(gtk_window_get_title(shell.gtkWindow()), "Parvelot");
    EXPECT_STREQ(webkit_web_view_get_uri(shell.view()), "parvelot://app.localhost/");
}

TEST(Window, OpensAt420By700WithTheIconAndAWhiteBackground)
{
    Program program;
    ShellUnderTest shell(program.options());
    ASSERT_TRUE(shell.waitForLoads(1));
    // The view's allocation is polled because layout follows the first load; 420 by 700 here and
    // the same window size below show that the view fills the whole client area.
    ASSERT_TRUE(waitUntil([&] {
        GtkAllocation a;
        gtk_widget_get_allocation(GTK_WIDGET(shell.view()), &a);
        return a.width == 420 && a.height == 700;
    })) << "the web view does not cover a 420 x 700 client area";
    int width = 0, height = 0;
    gtk_window_get_size(shell.gtkWindow(), &width, &height);
    EXPECT_EQ(width, 420);
    EXPECT_EQ(height, 700);
    // Resizable, so only the minimum limits the size.
    EXPECT_TRUE(gtk_window_get_resizable(shell.gtkWindow()));

    GdkPixbuf* icon = gtk_window_get_icon(shell.gtkWindow());
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(gdk_pixbuf_get_width(icon), 256);
    EXPECT_EQ(gdk_pixbuf_get_height(icon), 256);
    EXPECT_TRUE(gdk_pixbuf_get_has_alpha(icon));

    GdkRGBA background;
    webkit_web_view_get_background_color(shell.view(), &background);
    // Exact comparison of doubles holds because opaque white is 1.0 in every channel, a value a
    // double stores exactly.
    EXPECT_EQ(background.red, 1.0);
    EXPECT_EQ(background.green, 1.0);
    EXPECT_EQ(background.blue, 1.0);
    EXPECT_EQ(background.alpha, 1.0);
}

TEST(Window, CannotBeMadeSmallerThanItsMinimum)
{
    Program program;
    ShellUnderTest shell(program.options());
    ASSERT_TRUE(shell.waitForLoads(1));
    // A request below the minimum is raised to it; one above is granted.
    gtk_window_resize(shell.gtkWindow(), 200, 900);
    // Waiting on the height shows when the resize took effect: 900 is above the minimum and
    // granted, so once it shows, the asked width of 200 has already been raised to 420.
    ASSERT_TRUE(waitUntil([&] {
        int w = 0, h = 0;
        gtk_window_get_size(shell.gtkWindow(), &w, &h);
        return h == 900;
    }));
    int width = 0, height = 0;
    gtk_window_get_size(shell.gtkWindow(), &width, &height);
    EXPECT_EQ(width, 420);
}

TEST(Window, PageLocalStorageSurvivesARestart)
{
    {
        // The first program and shell live in this block and are destroyed at its end, so the
        // value below has to come back from stored data.
        Program program;
        ShellUnderTest shell(program.options());
        ASSERT_TRUE(shell.waitForLoads(1));
        // A fresh data folder has no such key, so getItem gives null.
        EXPECT_EQ(shell.eval("return localStorage.getItem('ipPort');"), nullptr);
        shell.eval("localStorage.setItem('ipPort', '127.0.0.1:8080'); return true;");
    }
    Program program;
    ShellUnderTest shell(program.options());
    ASSERT_TRUE(shell.waitForLoads(1));
    EXPECT_EQ(shell.eval("return localStorage.getItem('ipPort');"), "127.0.0.1:8080");
    // It lives in a folder named like the executable file, in the user's data folder.
    std::filesystem::path folder =
        std::filesystem::path(std::getenv("XDG_DATA_HOME")) /
        std::filesystem::read_symlink("/proc/self/exe").filename();
    // The folder is XDG_DATA_HOME joined with the file name of the running test executable, read
    // through /proc/self/exe.
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
}

TEST(Window, EveryPageLoadRunsThePageLoadedHookAndTheStartupHookRunsOnce)
{
    Program program;
    auto options = program.options();
    // The hooks run off the main thread, so their counters are touched only under the mutex;
    // offMainThread starts true and each call can only clear it.
    std::mutex mutex;
    int startups = 0, loads = 0;
    std::thread::id mainThread = std::this_thread::get_id();
    bool offMainThread = true;
    options.onStartup = [&](const shell::ContextPtr& ctx) {
        std::lock_guard lock(mutex);
        ++startups;
        // The startup hook must also receive a non-null context.
        offMainThread = offMainThread && ctx && std::this_thread::get_id() != mainThread;
    };
    options.onDomReady = [&](const shell::ContextPtr&) {
        std::lock_guard lock(mutex);
        ++loads;
        offMainThread = offMainThread && std::this_thread::get_id() != mainThread;
    };
    ShellUnderTest shell(std::move(options));
    ASSERT_TRUE(shell.waitForLoads(1));
    // A second load by navigation inside the page: loads must reach 2 while startups stays at 1.
    shell.eval("location.href = 'index.html'; return true;");
    ASSERT_TRUE(shell.waitForLoads(2));
    // The hooks may finish after the load is seen, so their counts are polled.
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard lock(mutex);
        return loads == 2 && startups == 1;
    }));
    std::lock_guard lock(mutex);
    EXPECT_TRUE(offMainThread);
}

TEST(Window, TheBeforeCloseHookDecidesAndTheShutdownHookRunsOnTheMainThreadAfterTheLoop)
{
    Program program;
    auto options = program.options();
    bool keepOpen = true;
    int asked = 0, shutdowns = 0;
    bool shutdownOnMainThread = false;
    std::thread::id mainThread = std::this_thread::get_id();
    options.onBeforeClose = [&](const shell::ContextPtr&) {
        ++asked;
        return keepOpen;
    };
    options.onShutdown = [&](const shell::ContextPtr&) {
        ++shutdowns;
        shutdownOnMainThread = std::this_thread::get_id() == mainThread;
    };
    ShellUnderTest shell(std::move(options));
    ASSERT_TRUE(shell.waitForLoads(1));

    // A close request goes through the before-close hook; true keeps the window.
    GdkEvent* close = gdk_event_new(GDK_DELETE);
    // The event holds its own reference to the GDK window, which gdk_event_free releases later.
    close->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(shell.gtkWindow()))));
    // gtk_main_do_event dispatches at once, so the hook has already run by the next line.
    gtk_main_do_event(close);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(shell.shell().quitRequested());
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(shell.gtkWindow())));

    // false lets it close: the loop is told to end, the window stays until then.
    keepOpen = false;
    // The same event is sent again, now with the hook answering false.
    gtk_main_do_event(close);
    gdk_event_free(close);
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(shell.shell().quitRequested());
    ASSERT_NE(shell.gtkWindow(), nullptr);
    // The shutdown hook waits for the end of the loop, not for the close request.
    EXPECT_EQ(shutdowns, 0);

    // finish() ends the loop here: afterwards the window is gone and the shutdown hook has run
    // once, on this test's thread.
    shell.shell().finish();
    EXPECT_EQ(shell.gtkWindow(), nullptr);
    EXPECT_EQ(shutdowns, 1);
    EXPECT_TRUE(shutdownOnMainThread);
}

}  // namespace
}  // namespace guitest
