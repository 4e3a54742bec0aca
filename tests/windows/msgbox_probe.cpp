// Waits for a message box with the given title to appear and prints its text, one
// line "text: ..." and one line "buttons: ..." naming its buttons, in UTF-8:
//   msgbox-probe TITLE [SECONDS]
// Status 0 when the box was found in time, 1 when not. The box is left as it is.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "shell/win32/wide_text.h"

namespace {

// A message box's text sits in a static control with this id.
constexpr int messageTextId = 0xFFFF;

struct Search {
    const wchar_t* title;
    HWND found = nullptr;
};

BOOL CALLBACK collectButton(HWND child, LPARAM param)
{
    auto* names = reinterpret_cast<std::wstring*>(param);
    wchar_t cls[32] = {};
    GetClassNameW(child, cls, 32);
    if (_wcsicmp(cls, L"Button") != 0) return TRUE;
    wchar_t text[128] = {};
    GetWindowTextW(child, text, 128);
    std::wstring name;
    for (const wchar_t* p = text; *p; ++p) {
        if (*p != L'&') name += *p;  // drop the mnemonic marks
    }
    if (!names->empty()) *names += L",";
    *names += name;
    return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    _setmode(_fileno(stdout), _O_BINARY);
    if (argc < 2) {
        std::fputs("usage: msgbox-probe TITLE [SECONDS]\n", stderr);
        return 2;
    }
    const DWORD limit = (argc > 2 ? static_cast<DWORD>(_wtoi(argv[2])) : 30) * 1000;
    const DWORD start = GetTickCount();
    HWND box = nullptr;
    // Polled with a deadline: the box belongs to another process.
    while (!(box = FindWindowW(L"#32770", argv[1])) || !IsWindowVisible(box)) {
        if (GetTickCount() - start > limit) return 1;
        Sleep(50);
    }
    wchar_t text[4096] = {};
    GetDlgItemTextW(box, messageTextId, text, 4096);
    std::wstring buttons;
    EnumChildWindows(box, collectButton, reinterpret_cast<LPARAM>(&buttons));
    std::printf("text: %s\nbuttons: %s\n", shell::win32::narrow(text).c_str(),
                shell::win32::narrow(buttons).c_str());
    return 0;
}
