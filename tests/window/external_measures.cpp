/*
 * Measures a running program from outside, through files under /proc and through an X connection
 * of its own. The /proc functions read their files afresh at every call and keep nothing between
 * calls; coreShareOver works from the difference of two cpuSecondsOf totals. ScreenHand holds one
 * connection and one shared-memory image the size of the screen, which each readBack overwrites.
 * takeBaseline copies that image aside and firstChangeAfter compares later read-backs with the
 * copy, so a baseline has to be taken first, as pressAndMoveLatency does.
 */
#include "tests/window/external_measures.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace mojitan::testing {

double cpuSecondsOf(int pid) {
    double ns = 0;
    // With an error code passed, a pid that has no task folder gives an empty range and a total of
    // 0 instead of an exception.
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream in(task.path() / "schedstat");
        double onCpu = 0;
        // A thread that ended after the listing has no file left to read; it adds nothing.
        if (in >> onCpu) ns += onCpu;
    }
    return ns / 1e9;
}

double coreShareOver(int pid, double seconds) {
    const double before = cpuSecondsOf(pid);
    const auto start = Clock::now();
    ScreenHand::sleepMs(seconds * 1000);
    // Divides by the time measured, not the time asked for, because a sleep can overrun. 0.5 CPU
    // seconds over 2 s give 0.25; several busy threads can bring the result above 1.
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    return (cpuSecondsOf(pid) - before) / elapsed;
}

namespace {
double smapsRollupMb(int pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1)) / 1024.0;
    // -1 stands for an unreadable file or an absent field, apart from a real 0.
    return -1;
}
} // namespace

double pssMbOf(int pid) { return smapsRollupMb(pid, "Pss"); }

double privateMbOf(int pid) { return smapsRollupMb(pid, "Private_Dirty"); }

std::string memoryOf(int pid) {
    char text[80];
    std::snprintf(text, sizeof text, "PSS %.1f MB (private dirty %.1f MB)", pssMbOf(pid), privateMbOf(pid));
    return text;
}

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    // Nearest rank, without interpolation: for five values, p = 0.95 gives 0.95 * 4 + 0.5 = 4.3,
    // so index 4, the largest. The min keeps a p above 1 inside the vector.
    const std::size_t i = std::min(values.size() - 1, static_cast<std::size_t>(p * double(values.size() - 1) + 0.5));
    return values[i];
}

ScreenHand::ScreenHand(const std::string& display) {
    display_ = XOpenDisplay(display.c_str());
    if (display_ == nullptr) throw std::runtime_error("cannot connect to " + display);
    if (!XShmQueryExtension(display_)) throw std::runtime_error("the X server has no MIT-SHM");
    const int screen = DefaultScreen(display_);
    // No pixel memory yet: the image only supplies the layout, and its bytes_per_line then sizes
    // the segment.
    image_ = XShmCreateImage(display_, DefaultVisual(display_, screen), DefaultDepth(display_, screen), ZPixmap,
                             nullptr, &shm_, DisplayWidth(display_, screen), DisplayHeight(display_, screen));
    shm_.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image_->bytes_per_line) * image_->height, IPC_CREAT | 0600);
    shm_.shmaddr = image_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
    shm_.readOnly = False;
    XShmAttach(display_, &shm_);
    // Waits until the server has handled the attach, so both sides hold the segment before its id
    // is marked for removal.
    XSync(display_, False);
    shmctl(shm_.shmid, IPC_RMID, nullptr);  // gone once both sides have let go
}

ScreenHand::~ScreenHand() {
    XShmDetach(display_, &shm_);
    // Frees the image structure only; the pixels belong to the segment, which shmdt unmaps.
    XDestroyImage(image_);
    shmdt(shm_.shmaddr);
    XCloseDisplay(display_);
}

void ScreenHand::sleepMs(double ms) { std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms)); }

void ScreenHand::moveTo(int x, int y) {
    XTestFakeMotionEvent(display_, -1, x, y, 0);
    // Without the flush the event could stay in Xlib's buffer through the sleep that follows in
    // click.
    XFlush(display_);
}

void ScreenHand::press() {
    XTestFakeButtonEvent(display_, 1, True, 0);
    XFlush(display_);
}

void ScreenHand::release() {
    XTestFakeButtonEvent(display_, 1, False, 0);
    XFlush(display_);
}

void ScreenHand::click(int x, int y, double holdMs) {
    moveTo(x, y);
    sleepMs(20);
    press();
    sleepMs(holdMs);
    release();
}

bool ScreenHand::readBack() {
    const auto start = Clock::now();
    // A round trip: when it returns, the shared segment holds the finished picture.
    const bool ok = XShmGetImage(display_, DefaultRootWindow(display_), image_, 0, 0, AllPlanes);
    readBackMs_ += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    ++readBacks_;
    return ok;
}

void ScreenHand::takeBaseline() {
    readBack();
    baseline_.assign(image_->data, image_->data + static_cast<std::size_t>(image_->bytes_per_line) * image_->height);
}

std::optional<Clock::time_point> ScreenHand::firstChangeAfter(double timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::duration<double, std::milli>(timeoutMs);
    while (Clock::now() < deadline) {
        // A failed read-back counts as no change. The deadline is only checked between read-backs,
        // so the call can overrun it by one.
        if (readBack() && std::memcmp(image_->data, baseline_.data(), baseline_.size()) != 0) return Clock::now();
    }
    return std::nullopt;
}

std::optional<double> ScreenHand::pressAndMoveLatency(int x, int y, double timeoutMs) {
    moveTo(x, y);
    sleepMs(100);  // the pointer at rest, the program back in its wait
    takeBaseline();
    // The clock starts before the events are queued, so the result includes sending them and the
    // last read-back. The button stays down afterwards; the caller has to release it.
    const auto pressed = Clock::now();
    XTestFakeButtonEvent(display_, 1, True, 0);
    XTestFakeMotionEvent(display_, -1, x + 5, y, 0);
    XFlush(display_);
    const auto changed = firstChangeAfter(timeoutMs);
    if (!changed) return std::nullopt;
    return std::chrono::duration<double, std::milli>(*changed - pressed).count();
}

} // namespace mojitan::testing
