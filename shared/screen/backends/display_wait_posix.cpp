#include "shared/screen/backends/display_wait.h"

#include <SDL_syswm.h>
#include <poll.h>

#include <algorithm>

#include "shared/screen/backends/termination_signals.h"

namespace mojitan {

namespace {

// Without a display connection to wait on, waits are cut into slices this long, so that a
// termination signal is still seen at once.
constexpr std::int64_t WAIT_SLICE_MICROS = 10'000;

} // namespace

struct DisplayWait::State {
    int displayFd = -1;  // the X connection, when SDL runs on X11
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
#endif
};

DisplayWait::DisplayWait(SDL_Window* window) : state_(std::make_unique<State>()) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
        state_->display = info.info.x11.display;
        state_->displayFd = ConnectionNumber(state_->display);
    }
#else
    (void)window;
#endif
}

DisplayWait::~DisplayWait() = default;

// SDL takes the window down at once on X11.
bool DisplayWait::windowGoesWithTheProcess() { return false; }

// Events already read into Xlib's queue, or bytes waiting on the connection. Without a
// known X connection, always.
bool DisplayWait::displayMayHaveEvents() {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (state_->display != nullptr) {
        if (XEventsQueued(state_->display, QueuedAlready) > 0) return true;
        pollfd p{state_->displayFd, POLLIN, 0};
        return poll(&p, 1, 0) > 0;
    }
#endif
    return true;
}

// On X11 this waits on the connection itself: SDL_WaitEventTimeout wakes itself with a
// message to the window from a second connection, which can reach the server after the
// window is gone when the program ends on a close, and Xlib then ends the process with
// status 1.
void DisplayWait::wait(std::int64_t micros, bool watchTermination) {
    if (state_->displayFd >= 0) {
        pause(micros, watchTermination);
    } else {
        // No connection to wait on: SDL's own wait, in slices, watching for a signal.
        const std::int64_t slice = std::min(micros, WAIT_SLICE_MICROS);
        SDL_WaitEventTimeout(nullptr, static_cast<int>((slice + 999) / 1000));
    }
}

// The connection and the signal pipe; without a connection the pipe, in slices.
void DisplayWait::pause(std::int64_t micros, bool watchTermination) {
    pollfd fds[2];
    nfds_t count = 0;
    if (state_->displayFd >= 0) fds[count++] = pollfd{state_->displayFd, POLLIN, 0};
    if (watchTermination && TerminationSignals::fd() >= 0)
        fds[count++] = pollfd{TerminationSignals::fd(), POLLIN, 0};
    if (state_->displayFd < 0) micros = std::min(micros, WAIT_SLICE_MICROS);
    const timespec timeout{static_cast<time_t>(micros / 1'000'000), static_cast<long>(micros % 1'000'000) * 1000};
    ppoll(fds, count, &timeout, nullptr);
}

} // namespace mojitan
