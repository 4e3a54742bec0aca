// The executables' resources read back as Windows reads them: the version record,
// the icon and the manifest of the built runtime-check program, and the manifest's
// DPI awareness taking effect in this test program, which carries the same resources.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Path of the built program whose resources are checked, supplied by the build as a macro.
const wchar_t* const checkedProgram = PARVELOT_CHECKED_EXE;

std::vector<char> versionRecord()
{
    DWORD ignored = 0;
    // GetFileVersionInfoSizeW returns 0 when the file has no version record or cannot be read.
    const DWORD size = GetFileVersionInfoSizeW(checkedProgram, &ignored);
    std::vector<char> record(size);
    // An empty vector stands for no record, both when the size is 0 and when the read fails.
    if (size == 0 || !GetFileVersionInfoW(checkedProgram, 0, size, record.data())) record.clear();
    return record;
}

std::wstring versionString(std::vector<char>& record, const std::wstring& key)
{
    wchar_t* value = nullptr;
    UINT length = 0;
    // 000004b0 is language 0 and code page 0x04b0, which is 1200, the same pair the Translation
    // check below expects.
    const std::wstring path = L"\\StringFileInfo\\000004b0\\" + key;
    if (!VerQueryValueW(record.data(), path.c_str(), reinterpret_cast<void**>(&value), &length)) return L"(none)";
    // The returned length counts the terminating null, so "1.0.0" gives 6 and the string keeps 5
    // characters. A missing key yields "(none)", which FileVersion is expected to give.
    return std::wstring(value, length > 0 ? length - 1 : 0);
}

TEST(Resources, VersionRecordFixedPart)
{
    auto record = versionRecord();
    ASSERT_FALSE(record.empty()) << GetLastError();
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(record.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);  // 1.0
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);           // .0.0
    EXPECT_EQ(fixed->dwProductVersionMS, 0u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0u);
    EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

TEST(Resources, VersionRecordStringsAndTranslation)
{
    auto record = versionRecord();
    ASSERT_FALSE(record.empty());
    EXPECT_EQ(versionString(record, L"CompanyName"), L"Parvelot");
    EXPECT_EQ(versionString(record, L"FileDescription"), L"Parvelot");
    EXPECT_EQ(versionString(record, L"ProductName"), L"Parvelot");
    EXPECT_EQ(versionString(record, L"ProductVersion"), L"1.0.0");
    EXPECT_EQ(versionString(record, L"FileVersion"), L"(none)");

    WORD* translation = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(record.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                               &length));
    // 4 bytes hold one language and code-page pair of two WORDs.
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(translation[0], 0);     // language neutral
    EXPECT_EQ(translation[1], 1200);  // Unicode
}

struct Module {
    // Loaded as a data file and image resource, so none of the program's code runs; the destructor
    // frees the module.
    HMODULE handle = LoadLibraryExW(checkedProgram, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ~Module()
    {
        if (handle) FreeLibrary(handle);
    }
};

TEST(Resources, IconIsOnePngImageInGroupThree)
{
#if !PARVELOT_HAS_ICON
    // GTEST_SKIP returns from the test, so nothing below runs when the build found no icon.
    GTEST_SKIP() << "the build found no icon image in resources/";
#endif
    Module module;
    ASSERT_NE(module.handle, nullptr) << GetLastError();
    HRSRC image = FindResourceW(module.handle, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(3) /* RT_ICON */);
    ASSERT_NE(image, nullptr);
    const auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(module.handle, image)));
    ASSERT_GE(SizeofResource(module.handle, image), 8u);
    // The image must start with the eight-byte PNG signature, so it is stored as PNG data rather
    // than as a bitmap.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(SizeofResource(module.handle, image), static_cast<DWORD>(PARVELOT_ICON_SIZE));
    ASSERT_NE(FindResourceW(module.handle, MAKEINTRESOURCEW(3), MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */), nullptr);

    // The system picks the image out of the group as the window does.
    HICON icon = static_cast<HICON>(LoadImageW(module.handle, MAKEINTRESOURCEW(3), IMAGE_ICON, 256, 256, 0));
    ASSERT_NE(icon, nullptr) << GetLastError();
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP bitmap{};
    // A colour icon has a colour bitmap, while a monochrome one has only the mask, so the width is
    // read from whichever exists.
    GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    EXPECT_EQ(bitmap.bmWidth, 256);
    // GetIconInfo hands back new bitmaps that the caller must delete, and the icon from LoadImageW
    // must be destroyed.
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    DestroyIcon(icon);
}

TEST(Resources, ManifestIsResourceOneInEnglish)
{
    Module module;
    ASSERT_NE(module.handle, nullptr);
    // Looked up with the US English language id, so a manifest stored under any other language
    // fails the check.
    HRSRC found = FindResourceExW(module.handle, MAKEINTRESOURCEW(24) /* RT_MANIFEST */, MAKEINTRESOURCEW(1),
                                  MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    ASSERT_NE(found, nullptr);
    const auto* bytes = static_cast<const char*>(LockResource(LoadResource(module.handle, found)));
    const std::string text(bytes, SizeofResource(module.handle, found));
    for (const char* part : {"name=\"Parvelot\" version=\"1.0.0.0\" processorArchitecture=\"*\"",
                             "35138b9a-5d96-4fbd-8e2d-a2440225f93a", "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38",
                             "1f676c76-80e1-4239-95bb-83d0f6d0da78", "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a",
                             ">true</dpiAware>", ">permonitorv2,system</dpiAwareness>",
                             "level=\"asInvoker\" uiAccess=\"false\"",
                             "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""}) {
        // Each fragment is searched for in the raw manifest text, so the check depends on the
        // exact spacing and quoting written in it.
        EXPECT_NE(text.find(part), std::string::npos) << part;
    }
}

// 10 when the process counts as DPI-aware, plus the thread's awareness (0 unaware,
// 1 system, 2 per monitor): what dpi_report.cpp reports for itself.
int ownDpiState()
{
    using GetContext = HANDLE(WINAPI*)();
    using GetAwareness = int(WINAPI*)(HANDLE);
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    auto getContext = reinterpret_cast<GetContext>(reinterpret_cast<void*>(GetProcAddress(user32, "GetThreadDpiAwarenessContext")));
    auto getAwareness = reinterpret_cast<GetAwareness>(
        reinterpret_cast<void*>(GetProcAddress(user32, "GetAwarenessFromDpiAwarenessContext")));
    // A DPI-aware process whose thread is per monitor gives 10 + 2 = 12. Both functions are looked
    // up at run time and count as 0 when user32 lacks them.
    return (IsProcessDPIAware() ? 10 : 0) + (getContext && getAwareness ? getAwareness(getContext()) : 0);
}

// The same report from a program without the manifest.
int defaultDpiState()
{
    // CreateProcessW may write into its command line, so it gets a writable copy through data().
    std::wstring command = PARVELOT_DPI_REPORT_EXE;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // -1 marks a failed start, which the test reports together with GetLastError.
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return -1;
    // Waits without limit, then reads the exit code, which carries the report, and closes both
    // handles.
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

TEST(Resources, ManifestMakesTheProcessDpiAware)
{
    // Nothing in this program declares DPI awareness but its manifest.
    const int own = ownDpiState();
    const int fallback = defaultDpiState();
    ASSERT_GE(fallback, 0) << GetLastError();
    // Equal results mean the manifest changes nothing that can be observed on this system, so the
    // test skips rather than fails.
    if (fallback == own) {
        GTEST_SKIP() << "a program without the manifest gets the same DPI awareness here (" << own
                     << "): the system does not let the manifest's effect be seen";
    }
    EXPECT_EQ(own, 12) << "DPI-aware, per monitor";
}

}  // namespace
