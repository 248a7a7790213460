#include "shared/screen/backends/termination_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>

namespace mojitan {

namespace {

static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set from a signal handler");

std::atomic<bool> signalRaised{false};
int wakePipe[2] = {-1, -1};

extern "C" void noteTermination(int) {
    const int savedErrno = errno;
    signalRaised.store(true);
    // One byte is enough: the pipe stays readable, later signals find it full or not.
    [[maybe_unused]] const ssize_t written = ::write(wakePipe[1], "!", 1);
    errno = savedErrno;
}

} // namespace

void TerminationSignals::install() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (::pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0)
            throw std::runtime_error(std::string("cannot watch for termination signals: ") + std::strerror(errno));
        struct sigaction action {};
        action.sa_handler = noteTermination;
        sigemptyset(&action.sa_mask);
        // File operations on the class share go on undisturbed; the waits wake on the pipe.
        action.sa_flags = SA_RESTART;
        for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
            // A signal ignored when the program was started stays ignored: `nohup` or a
            // shell's background job asked for that.
            struct sigaction inherited {};
            if (::sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) continue;
            ::sigaction(signal, &action, nullptr);
        }
    });
}

bool TerminationSignals::raised() { return signalRaised.load(std::memory_order_relaxed); }

int TerminationSignals::fd() { return wakePipe[0]; }

void TerminationSignals::raise() { noteTermination(0); }

} // namespace mojitan
