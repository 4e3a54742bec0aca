// Reports its own DPI awareness as its exit status: 10 when the process counts as
// DPI-aware, plus the thread's awareness (0 unaware, 1 system, 2 per monitor).
// Built without the program's manifest, it shows what a process gets by default.
#include <windows.h>

namespace {

int awareness()
{
    using GetContext = HANDLE(WINAPI*)();
    using GetAwareness = int(WINAPI*)(HANDLE);
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    auto getContext = reinterpret_cast<GetContext>(reinterpret_cast<void*>(GetProcAddress(user32, "GetThreadDpiAwarenessContext")));
    auto getAwareness = reinterpret_cast<GetAwareness>(
        reinterpret_cast<void*>(GetProcAddress(user32, "GetAwarenessFromDpiAwarenessContext")));
    return getContext && getAwareness ? getAwareness(getContext()) : 0;
}

}  // namespace

int main()
{
    return (IsProcessDPIAware() ? 10 : 0) + awareness();
}
