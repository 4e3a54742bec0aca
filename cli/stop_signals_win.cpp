// Stop requests on Windows: the console's control events (Ctrl+C, Ctrl+Break, the
// console window closing, log-off, shut-down) in place of SIGINT and SIGTERM.
#include "cli/stop_signals.h"

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

namespace cli {

namespace {

// The handler runs on a thread the system makes for it, so it may lock and notify.
std::mutex gMutex;
std::condition_variable gWake;
bool gStop = false;
bool gQuitWatcher = false;
std::atomic<int> gEvents{0};

BOOL WINAPI onControl(DWORD event)
{
    if (gEvents.fetch_add(1) > 0) {
        static const char msg[] = "parvelot-cli: stopped at once; running transfers were cut off\n";
        DWORD written = 0;
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), msg, sizeof msg - 1, &written, nullptr);
        // As a process ended by the signal would: 128 + SIGINT's or SIGTERM's number.
        ExitProcess(event == CTRL_C_EVENT ? 130 : 143);
    }
    {
        std::lock_guard lock(gMutex);
        gStop = true;
    }
    gWake.notify_all();
    return TRUE;
}

}  // namespace

StopSignals::StopSignals(std::function<void()> onStop) : onStop_(std::move(onStop))
{
    {
        std::lock_guard lock(gMutex);
        gStop = false;
        gQuitWatcher = false;
    }
    gEvents.store(0);
    watcher_ = std::thread([this] { watch(); });
    SetConsoleCtrlHandler(onControl, TRUE);
}

StopSignals::~StopSignals()
{
    {
        std::lock_guard lock(gMutex);
        gQuitWatcher = true;
    }
    gWake.notify_all();
    watcher_.join();
    SetConsoleCtrlHandler(onControl, FALSE);
}

void StopSignals::watch()
{
    bool stop = false;
    {
        std::unique_lock lock(gMutex);
        gWake.wait(lock, [] { return gStop || gQuitWatcher; });
        stop = gStop;
    }
    if (stop) onStop_();
}

}  // namespace cli
