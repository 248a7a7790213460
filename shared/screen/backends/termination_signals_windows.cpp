#include "shared/screen/backends/termination_signals.h"

#include <windows.h>

#include <atomic>
#include <mutex>
#include <stdexcept>

namespace mojitan {

namespace {

std::atomic<bool> requestRaised{false};
HANDLE requestEvent = nullptr;

// How long a console's close, a log-off or a shutdown may wait for the program to end on
// its own: the system ends the process when the handler returns, so it returns only when
// the program has had the time to close its files (it ends the process itself long before).
constexpr DWORD GRACE_MS = 4000;

BOOL WINAPI noteConsoleEvent(DWORD type) {
    switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        TerminationSignals::raise();
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        TerminationSignals::raise();
        ::Sleep(GRACE_MS);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

void TerminationSignals::install() {
    static std::once_flag once;
    std::call_once(once, [] {
        requestEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (requestEvent == nullptr) throw std::runtime_error("cannot watch for termination requests");
        ::SetConsoleCtrlHandler(noteConsoleEvent, TRUE);
    });
}

bool TerminationSignals::raised() { return requestRaised.load(std::memory_order_relaxed); }

int TerminationSignals::fd() { return -1; }

void* TerminationSignals::event() { return requestEvent; }

void TerminationSignals::raise() {
    requestRaised.store(true);
    if (requestEvent != nullptr) ::SetEvent(requestEvent);
}

} // namespace mojitan
