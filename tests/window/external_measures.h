#pragma once
// The benchmarks' outside view of a program in a real window, the same for any program one
// would compare it with: CPU time and memory from /proc, and the time from an XTest press to
// the first changed pixel of the X server's screen, read back whole over and over.

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tests/window/x_session.h"

namespace mojitan::testing {

using Clock = std::chrono::steady_clock;

// CPU time of the process, all its threads, in seconds (/proc/<pid>/task/*/schedstat: the
// scheduler's nanoseconds on a CPU, finer than the 10 ms ticks of /proc/<pid>/stat).
double cpuSecondsOf(int pid);
// The process's share of one core over the next `seconds`, sleeping meanwhile.
double coreShareOver(int pid, double seconds);
// Proportional set size of the process in MB (/proc/<pid>/smaps_rollup): its share of
// every page it maps; it moves with how many other processes map the same libraries.
double pssMbOf(int pid);
// Its private dirty pages alone in MB (heap, stacks, written data), which other processes do
// not move; private clean pages are file pages that no other process happens to map now.
double privateMbOf(int pid);
// "PSS … MB (private dirty … MB)".
std::string memoryOf(int pid);

double percentile(std::vector<double> values, double p);

// A hand on the X server (XTest) and an eye on its whole screen (MIT-SHM read-back).
class ScreenHand {
public:
    explicit ScreenHand(const std::string& display);
    ~ScreenHand();
    ScreenHand(const ScreenHand&) = delete;
    ScreenHand& operator=(const ScreenHand&) = delete;

    // Screen positions.
    void moveTo(int x, int y);
    void press();
    void release();
    void click(int x, int y, double holdMs = 80);

    // The screen as it is now, kept to compare with.
    void takeBaseline();
    // Polls the whole screen until it differs from the baseline: the time the first read-back
    // that differs was complete, or nothing within the timeout.
    std::optional<Clock::time_point> firstChangeAfter(double timeoutMs);
    // Press, then a 5 px move, at the pointer's position: the milliseconds from the press to
    // the first changed pixel (nothing when the screen did not change within timeoutMs).
    std::optional<double> pressAndMoveLatency(int x, int y, double timeoutMs = 1000);
    // Mean time of one whole-screen read-back so far, in ms: the method's resolution.
    double meanReadBackMs() const { return readBacks_ ? readBackMs_ / readBacks_ : 0; }

    static void sleepMs(double ms);

private:
    bool readBack();

    Display* display_ = nullptr;
    XImage* image_ = nullptr;
    XShmSegmentInfo shm_{};
    std::vector<char> baseline_;
    double readBackMs_ = 0;
    long readBacks_ = 0;
};

} // namespace mojitan::testing
