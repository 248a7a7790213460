#include "shared/screen/backends/display_wait.h"

#include <SDL_syswm.h>
#include <windows.h>

#include <algorithm>

#include "shared/screen/backends/termination_signals.h"

// The waits block on the thread's message queue (the window's input and window messages)
// and the termination event together, until the deadline: no slices, so an idle program
// costs nothing between events. A log-off or shutdown reaches the window as
// WM_QUERYENDSESSION / WM_ENDSESSION, which SDL does not pass on: the window's procedure
// is wrapped to take them as a termination request. The close (WM_CLOSE) is one too: it
// can reach the procedure from inside the wait itself (wine hands the X close request to
// the window there), and SDL then only queues its close event where the wait does not
// look, so the wait would run to its bound.

namespace mojitan {

struct DisplayWait::State {
    HWND window = nullptr;
    WNDPROC sdlProcedure = nullptr;
};

namespace {

// One window per program: the procedure SDL gave it, to hand every message on to.
WNDPROC wrappedProcedure = nullptr;

LRESULT CALLBACK endSessionProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_QUERYENDSESSION) {
        // The session may end: the program closes its files and ends at its next step.
        TerminationSignals::raise();
        return TRUE;
    }
    if (message == WM_ENDSESSION && wParam != 0) {
        TerminationSignals::raise();
        return 0;
    }
    // Wakes the wait; SDL still gets the message and queues its close event.
    if (message == WM_CLOSE) TerminationSignals::raise();
    return ::CallWindowProcW(wrappedProcedure, window, message, wParam, lParam);
}

DWORD millisecondsOf(std::int64_t micros) {
    return static_cast<DWORD>(std::clamp<std::int64_t>((micros + 999) / 1000, 0, 0x7FFFFFFF));
}

void waitForMessagesOrRequest(std::int64_t micros, bool watchTermination, DWORD flags) {
    HANDLE handles[1];
    DWORD count = 0;
    if (watchTermination && TerminationSignals::event() != nullptr)
        handles[count++] = static_cast<HANDLE>(TerminationSignals::event());
    ::MsgWaitForMultipleObjectsEx(count, count > 0 ? handles : nullptr, millisecondsOf(micros), QS_ALLINPUT, flags);
}

} // namespace

DisplayWait::DisplayWait(SDL_Window* window) : state_(std::make_unique<State>()) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_WINDOWS) {
        state_->window = info.info.win.window;
        state_->sdlProcedure = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(state_->window, GWLP_WNDPROC));
        wrappedProcedure = state_->sdlProcedure;
        ::SetWindowLongPtrW(state_->window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(endSessionProcedure));
    }
}

DisplayWait::~DisplayWait() {
    if (state_->window != nullptr && state_->sdlProcedure != nullptr)
        ::SetWindowLongPtrW(state_->window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(state_->sdlProcedure));
}

bool DisplayWait::windowGoesWithTheProcess() { return true; }

// Messages in the thread's queue that SDL has not taken yet.
bool DisplayWait::displayMayHaveEvents() { return HIWORD(::GetQueueStatus(QS_ALLINPUT)) != 0; }

// Input already queued counts: SDL may have left messages in the queue.
void DisplayWait::wait(std::int64_t micros, bool watchTermination) {
    waitForMessagesOrRequest(micros, watchTermination, MWMO_INPUTAVAILABLE);
}

// Only messages that arrive from now on: the input left queued through a pause must not
// end the pause's wait at once again and again.
void DisplayWait::pause(std::int64_t micros, bool watchTermination) {
    waitForMessagesOrRequest(micros, watchTermination, 0);
}

} // namespace mojitan
