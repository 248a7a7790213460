#include "shared/screen/backends/sdl_message_box.h"

#include <SDL.h>

#include <string>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#endif

namespace mojitan {

namespace {

bool showBox(const std::string& title, const std::string& text) {
    // SDL starts the video layer for the box itself when no window exists.
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) == 0;
}

} // namespace

#ifndef _WIN32

// On X the box runs in a process of its own, which a termination signal to the program would
// leave on screen: the box is shown from a child in a process group of its own, and a
// termination signal while it is up ends that group (the box and whatever it started) before
// it ends the program as it would have.
bool showErrorMessageBox(std::string_view title, std::string_view text) {
    const std::string t(title), m(text);
    sigset_t termination, before;
    sigemptyset(&termination);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&termination, signal);
    if (::sigprocmask(SIG_BLOCK, &termination, &before) != 0) return showBox(t, m);
    const pid_t child = ::fork();
    if (child == 0) {
        ::setpgid(0, 0);
        ::sigprocmask(SIG_SETMASK, &before, nullptr);
        ::_exit(showBox(t, m) ? 0 : 1);
    }
    if (child < 0) {
        ::sigprocmask(SIG_SETMASK, &before, nullptr);
        return showBox(t, m);
    }
    ::setpgid(child, child);  // also here, so that it holds before the child gets to it
    int status = 0;
    int raised = 0;
    for (;;) {
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child || (done < 0 && errno != EINTR)) break;
        const timespec poll{0, 20'000'000};  // 20 ms
        siginfo_t info{};
        const int signal = ::sigtimedwait(&termination, &info, &poll);
        if (signal > 0 && sigismember(&before, signal) == 0) {
            raised = signal;
            ::kill(-child, SIGKILL);
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            break;
        }
    }
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    if (raised != 0) {
        // The signal as it came: the program's handler (or the default) takes it from here.
        ::raise(raised);
        return true;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

#else

bool showErrorMessageBox(std::string_view title, std::string_view text) {
    return showBox(std::string(title), std::string(text));
}

#endif

} // namespace mojitan
