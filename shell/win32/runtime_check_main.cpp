// Runs the start-up check for the web-view runtime on its own, as the window shell
// runs it before any window exists: status 0 when the runtime is usable, otherwise
// the fatal start-up line on standard error and status 1.
#include <windows.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "shell/runtime_check.h"
#include "shell/win32/runtime_platform.h"

namespace {

// "2006/01/02 15:04:05 text": the form of a failed start's fatal line.
void writeFatalStartLine(const std::string& text)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_s(&local, &now);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S", &local);
    const std::string line = std::string(stamp) + " " + text + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    shell::win32::RuntimePlatform platform;
    if (auto failure = shell::checkWebViewRuntime(platform)) {
        writeFatalStartLine(*failure);
        return 1;
    }
    return 0;
}
