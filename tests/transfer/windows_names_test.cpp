/*
 * Checks transfer::windowsNameRefusal against names Windows treats as devices or streams, and
 * against near misses that must pass. Device names are refused in any case, with an extension, or
 * with a space before the dot. U+00B9 and U+00B3 after COM or LPT count as device numbers, while
 * U+00B4 does not.
 */
#include "transfer/windows_names.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowsNameRefusal, DeviceNamesWithOrWithoutExtension)
{
    for (const char* name : {"CON", "con", "PRN", "AUX", "NUL", "nul.txt", "NUL.tar.gz", "COM1", "com9.log", "COM0",
                             "LPT1", "lpt9.txt", "LPT0", "CON .txt", "AUX ", "CONIN$", "conout$.x",
                             "COM\u00B9", "LPT\u00B3.txt"}) {
        EXPECT_TRUE(transfer::windowsNameRefusal(name)) << name;
    }
}

TEST(WindowsNameRefusal, ColonWouldOpenAStream)
{
    for (const char* name : {"a:b", "file.txt:secret", ":x", "x:", "report.doc::$DATA"}) {
        const auto refusal = transfer::windowsNameRefusal(name);
        ASSERT_TRUE(refusal) << name;
        // A colon refusal must name the colon in its message; any other refusal does not satisfy
        // this check.
        EXPECT_NE(refusal.message().find("':'"), std::string::npos) << refusal.message();
    }
}

TEST(WindowsNameRefusal, OrdinaryNamesPass)
{
    for (const char* name : {"console", "CONX", "COM10", "LPT", "COM", "nul_", "xCON", "a.CON", "com1x.txt",
                             "报告.pdf", "COM\u00B4", "a b.bin", ".hidden", "NULL"}) {
        EXPECT_FALSE(transfer::windowsNameRefusal(name)) << name;
    }
}

}  // namespace
