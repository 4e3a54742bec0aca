// The window tests' entry point: one display (xvfb-run's), a private data folder,
// GTK initialised once for the whole process.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests (CTest's discovery at build time) needs no display.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    setenv("GSETTINGS_BACKEND", "memory", 1);
    // Each run keeps the web view's data in a folder of its own.
    std::string dataHome;
    char pattern[] = "/tmp/parvelot-gui-data-XXXXXX";
    if (char* dir = mkdtemp(pattern)) {
        dataHome = dir;
        setenv("XDG_DATA_HOME", dir, 1);
    }
    if (!gtk_init_check(&argc, &argv)) {
        std::cerr << "no display: run the window tests under xvfb-run -a\n";
        return 1;
    }
    int status = RUN_ALL_TESTS();
    if (!dataHome.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(dataHome, ignored);
    }
    return status;
}
