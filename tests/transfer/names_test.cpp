/*
 * Tables the name, path and address helpers, each through its own parameterised fixture.
 * finalElement and isUnusableElement split off and vet the last path element, baseName follows
 * Windows path rules, and targetFolderFor picks a folder from an executable's path. splitHostPort
 * parses host:port text. Each NameCase or AddressCase row pairs an input with the expected output
 * or, for addresses, the expected Errc.
 */
#include <gtest/gtest.h>

#include <string>

#include "transfer/address.h"
#include "transfer/error.h"
#include "transfer/names.h"
#include "transfer/target_folder.h"

namespace {

struct NameCase {
    std::string input;
    std::string expected;
};

class FinalElement : public ::testing::TestWithParam<NameCase> {};

TEST_P(FinalElement, TakesTextAfterLastSeparator)
{
    EXPECT_EQ(transfer::finalElement(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FinalElement,
    ::testing::Values(NameCase{"a.txt", "a.txt"}, NameCase{"../x", "x"}, NameCase{"sub\\x", "x"},
                      NameCase{"a/b\\c/d.bin", "d.bin"}, NameCase{"C:\\Users\\me\\f", "f"},
                      NameCase{"dir/", ""}, NameCase{"", ""}, NameCase{"..", ".."}, NameCase{"a/..", ".."},
                      NameCase{"x/.", "."}, NameCase{"名字.txt", "名字.txt"}, NameCase{"cr\r", "cr\r"},
                      NameCase{std::string("nul\0x", 5), std::string("nul\0x", 5)}));

// Only these three are unusable; "..." and ".hidden" pass.
TEST(UnusableElement, OnlyEmptyDotAndDotDot)
{
    EXPECT_TRUE(transfer::isUnusableElement(""));
    EXPECT_TRUE(transfer::isUnusableElement("."));
    EXPECT_TRUE(transfer::isUnusableElement(".."));
    EXPECT_FALSE(transfer::isUnusableElement("..."));
    EXPECT_FALSE(transfer::isUnusableElement(".hidden"));
    EXPECT_FALSE(transfer::isUnusableElement("a"));
}

class BaseName : public ::testing::TestWithParam<NameCase> {};

TEST_P(BaseName, FollowsWindowsRules)
{
    EXPECT_EQ(transfer::baseName(GetParam().input), GetParam().expected);
}

// Trailing separators are skipped, so "C:\dir\" gives "dir", and a drive prefix goes even without
// a separator after it. A bare root (drive, share or "/") gives "\", and the empty string gives
// ".".
INSTANTIATE_TEST_SUITE_P(
    Table, BaseName,
    ::testing::Values(NameCase{"C:\\Users\\me\\report.pdf", "report.pdf"}, NameCase{"C:/data/x.bin", "x.bin"},
                      NameCase{"/tmp/dir/f.txt", "f.txt"}, NameCase{"dir\\sub/f.txt", "f.txt"},
                      NameCase{"f.txt", "f.txt"}, NameCase{"C:\\dir\\", "dir"}, NameCase{"dir//\\", "dir"},
                      NameCase{"C:f.txt", "f.txt"}, NameCase{"\\\\server\\share\\f.txt", "f.txt"},
                      NameCase{"//server/share/d/", "d"}, NameCase{"\\\\server\\share", "\\"},
                      NameCase{"C:\\", "\\"}, NameCase{"C:", "\\"}, NameCase{"/", "\\"}, NameCase{"", "."},
                      NameCase{"D:\\照片\\猫.jpg", "猫.jpg"}, NameCase{"no-extension", "no-extension"}));

class TargetFolder : public ::testing::TestWithParam<NameCase> {};

TEST_P(TargetFolder, FolderOfExecutableWithMacOsRule)
{
    EXPECT_EQ(transfer::targetFolderFor(GetParam().input).string(), GetParam().expected);
}

// When the executable's folder is named exactly MacOS (case counts), the target is three levels
// above that folder, stopping at the root. Otherwise the target is the folder itself.
INSTANTIATE_TEST_SUITE_P(
    Table, TargetFolder,
    ::testing::Values(NameCase{"/opt/parvelot/parvelot", "/opt/parvelot"},
                      NameCase{"/Users/a/Apps/P.app/Contents/MacOS/parvelot", "/Users/a/Apps"},
                      NameCase{"/x/P.app/Contents/macos/parvelot", "/x/P.app/Contents/macos"},
                      NameCase{"/x/MacOSX/parvelot", "/x/MacOSX"}, NameCase{"/MacOS/parvelot", "/"}));

struct AddressCase {
    std::string address;
    std::string host;
    std::string port;
    // Value-initialised Errc{} marks a row expected to succeed.
    transfer::Errc error;  // Errc{} when none
};

class HostPortText : public ::testing::TestWithParam<AddressCase> {};

TEST_P(HostPortText, Splits)
{
    std::error_code error;
    const auto split = transfer::splitHostPort(GetParam().address, error);
    if (GetParam().error == transfer::Errc{}) {
        ASSERT_FALSE(error) << error.message();
        EXPECT_EQ(split.host, GetParam().host);
        EXPECT_EQ(split.port, GetParam().port);
    } else {
        EXPECT_EQ(error, GetParam().error);
    }
}

// A port is required but the host may be empty, and brackets are stripped from an IPv6 host. An
// unbracketed IPv6 address gives tooManyColons, and an unclosed bracket gives missingBracket.
INSTANTIATE_TEST_SUITE_P(
    Table, HostPortText,
    ::testing::Values(AddressCase{"192.168.2.1:8080", "192.168.2.1", "8080", {}},
                      AddressCase{"localhost:0", "localhost", "0", {}}, AddressCase{":8080", "", "8080", {}},
                      AddressCase{"[::1]:9", "::1", "9", {}},
                      AddressCase{"192.168.2.1", "", "", transfer::Errc::missingPort},
                      AddressCase{"", "", "", transfer::Errc::missingPort},
                      AddressCase{"::1:80", "", "", transfer::Errc::tooManyColons},
                      AddressCase{"[::1:80", "", "", transfer::Errc::missingBracket}));

}  // namespace
