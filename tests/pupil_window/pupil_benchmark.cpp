// Benchmark (not a test) of the pupil program in a real SDL window under Xvfb, with the
// mouse driven through XTest from a second thread:
//   latency   press → first changed frame presented, over 200 presses in AutoPractice on
//             the first category of the curriculum (the 読み button and every stroke's press),
//             and start-up to the first frame of the opening screen;
//   startup   start-up to the first frame of the opening screen, once;
//   idle      CPU and peak memory while each kind of wait loop idles for 10 s;
//   save DIR  the result saving at the end of a ManualTest kanji (saveResult), 100 times, on
//             drive Q: mapped to DIR (a local folder or a mounted class share); no window.
// A last argument "polled" turns quiet waits off: every wait polls as before they came.
// Run from the curriculum folder:  cd build/data && xvfb-run -a ../bin/pupil_benchmark latency

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "pupil/main_flow.h"
#include "pupil/setup_and_saving.h"
#include "shared/screen/backends/scripted_backend.h"
#include "shared/files/cp932.h"
#include "shared/files/file_table.h"
#include "shared/files/paths.h"
#include "shared/lists/list_file.h"
#include "shared/screen/backends/sdl_backend.h"
#include "shared/screen/surface.h"
#include "shared/strokes/kanji_strokes.h"
#include "tests/pupil_window/trial_folder.h"
#include "tests/window/x_session.h"

namespace mojitan {
namespace {

using Clock = std::chrono::steady_clock;
const Clock::time_point processStart = Clock::now();
// The strokes the hand traces, read before the program starts (the file table is the
// program's).
std::vector<KanjiStrokes> benchmarkKanji;

// How long the process had run (exec, loading, linking) when its static objects were made:
// the kernel's start time of the process against the boot clock, in clock ticks (10 ms).
double msBeforeStaticInit() {
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 22; ++i) fields >> field;  // field 22: starttime
    timespec boot{};
    clock_gettime(CLOCK_BOOTTIME, &boot);
    const double nowMs = boot.tv_sec * 1000.0 + boot.tv_nsec / 1e6;
    return nowMs - std::stod(field) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}
const double startedBeforeMs = msBeforeStaticInit();

double msSince(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The real backend, with the moment of every present written down.
class MeasuringBackend : public Backend {
public:
    explicit MeasuringBackend(std::unique_ptr<Backend> inner) : inner_(std::move(inner)) {}
    void openWindow(std::string_view caption, const Surface& surface) override { inner_->openWindow(caption, surface); }
    bool nextEvent(BackendEvent& event, std::int64_t waitMicros) override { return inner_->nextEvent(event, waitMicros); }
    void present(const Surface& surface) override {
        inner_->present(surface);
        const auto now = Clock::now();
        std::lock_guard lock(mutex_);
        presents_.push_back(now);
        if (!openingShown_ && surface.pixel(5, 590) == Palette::colour(2)) {
            openingShown_ = true;
            openingFrame_ = now;
        }
    }
    std::int64_t nowMicros() override { return inner_->nowMicros(); }
    bool sleepUntil(std::int64_t deadline) override { return inner_->sleepUntil(deadline); }
    void stepTick() override { inner_->stepTick(); }

    // The first present after the moment, if any.
    std::optional<Clock::time_point> firstPresentAfter(Clock::time_point moment) {
        std::lock_guard lock(mutex_);
        auto it = std::upper_bound(presents_.begin(), presents_.end(), moment);
        if (it == presents_.end()) return std::nullopt;
        return *it;
    }
    std::optional<Clock::time_point> openingFrame() {
        std::lock_guard lock(mutex_);
        return openingShown_ ? std::optional(openingFrame_) : std::nullopt;
    }

private:
    std::unique_ptr<Backend> inner_;
    std::mutex mutex_;
    std::vector<Clock::time_point> presents_;
    bool openingShown_ = false;
    Clock::time_point openingFrame_;
};

// The pupil's hand: XTest events on the program's window.
class Hand {
public:
    Hand() : display_(XOpenDisplay(nullptr)), x_(std::getenv("DISPLAY")) {
        const auto window = x_.findWindowOf(::getpid(), testing::Seconds(30));
        if (!window || !display_) throw std::runtime_error("no window");
        window_ = *window;
        std::tie(left_, top_) = x_.screenPosition(window_);
    }
    ~Hand() { XCloseDisplay(display_); }
    void moveTo(int x, int y) {
        XTestFakeMotionEvent(display_, -1, left_ + x, top_ + y, 0);
        XFlush(display_);
    }
    Clock::time_point press() {
        const auto now = Clock::now();
        XTestFakeButtonEvent(display_, 1, True, 0);
        XFlush(display_);
        return now;
    }
    void release() {
        XTestFakeButtonEvent(display_, 1, False, 0);
        XFlush(display_);
    }
    void click(int x, int y, int holdMs = 80) {
        moveTo(x, y);
        sleepMs(20);
        press();
        sleepMs(holdMs);
        release();
    }
    void close() { x_.sendDeleteWindow(window_); }
    static void sleepMs(double ms) { std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms)); }

private:
    Display* display_;
    testing::XConnection x_;
    Window window_ = 0;
    int left_ = 0, top_ = 0;
};

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}
long peakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const std::size_t i = std::min(values.size() - 1, static_cast<std::size_t>(p * (values.size() - 1) + 0.5));
    return values[i];
}

void latencyDriver(MeasuringBackend& backend) {
    // Everything the hand needs is read before the program starts (one file table).
    Hand hand;
    Hand::sleepMs(300);
    const auto opening = backend.openingFrame();
    std::printf("start-up to the first frame of the opening screen: %.1f ms after static init, which came %.0f ms "
                "(10 ms ticks) after the process started\n",
                opening ? msSince(processStart, *opening) : -1.0, startedBeforeMs);
    hand.click(300, 250);          // skips the typing
    Hand::sleepMs(300);
    hand.click(200, 450);          // 自動
    Hand::sleepMs(500);
    hand.click(250, 175);          // the first category
    Hand::sleepMs(800);
    std::vector<double> readLatency, strokeLatency;
    auto measure = [&](Clock::time_point pressed, std::vector<double>& into) {
        Hand::sleepMs(60);
        if (const auto frame = backend.firstPresentAfter(pressed)) into.push_back(msSince(pressed, *frame));
    };
    for (const KanjiStrokes& strokes : benchmarkKanji) {
        if (readLatency.size() + strokeLatency.size() >= 200) break;
        hand.moveTo(545, 65);
        Hand::sleepMs(30);
        measure(hand.press(), readLatency);
        hand.release();
        Hand::sleepMs(200);
        for (int s = 1; s <= strokes.strokeCount; ++s) {
            const StrokePoint a = strokes.points[s][1], b = strokes.endPoints[s];
            hand.moveTo(static_cast<int>(a.x + 0.5f), static_cast<int>(a.y + 0.5f));
            Hand::sleepMs(30);
            measure(hand.press(), strokeLatency);
            for (int k = 1; k <= 5; ++k) {
                hand.moveTo(static_cast<int>(a.x + (b.x - a.x) * k / 5 + 0.5f), static_cast<int>(a.y + (b.y - a.y) * k / 5 + 0.5f));
                Hand::sleepMs(10);
            }
            hand.release();
            hand.moveTo(static_cast<int>(b.x + 1.5f), static_cast<int>(b.y + 0.5f));
            Hand::sleepMs(150);
        }
        Hand::sleepMs(1300);  // praise and clean-up
    }
    std::vector<double> all = readLatency;
    all.insert(all.end(), strokeLatency.begin(), strokeLatency.end());
    std::printf("press -> first changed frame over %zu presses: median %.2f ms, p99 %.2f ms, max %.2f ms\n",
                all.size(), percentile(all, 0.5), percentile(all, 0.99), percentile(all, 1.0));
    std::printf("  読み presses (%zu): median %.2f ms, p99 %.2f ms; stroke presses (%zu): median %.2f ms, p99 %.2f ms\n",
                readLatency.size(), percentile(readLatency, 0.5), percentile(readLatency, 0.99), strokeLatency.size(),
                percentile(strokeLatency, 0.5), percentile(strokeLatency, 0.99));
    std::fflush(stdout);
    hand.close();
}

void startupDriver(MeasuringBackend& backend) {
    Hand hand;
    for (int i = 0; i < 300 && !backend.openingFrame(); ++i) Hand::sleepMs(10);
    const auto opening = backend.openingFrame();
    std::printf("startup_ms=%.1f before_static_init_ms=%.0f\n", opening ? msSince(processStart, *opening) : -1.0,
                startedBeforeMs);
    std::fflush(stdout);
    hand.close();
}

void idleFor(const char* what, double seconds) {
    const double before = cpuSeconds();
    Hand::sleepMs(seconds * 1000);
    const double used = cpuSeconds() - before;
    std::printf("%-44s %6.3f%% of a core over %.0f s (peak RSS %.1f MB)\n", what, 100 * used / seconds, seconds,
                peakRssKb() / 1024.0);
    std::fflush(stdout);
}

void idleDriver(const std::filesystem::path& drive, double seconds) {
    Hand hand;
    Hand::sleepMs(300);
    idleFor("opening screen, typing (pauses)", 3);
    hand.click(300, 250);
    Hand::sleepMs(300);
    idleFor("mode choice (poll without pause)", seconds);
    hand.click(500, 450);          // 手動
    Hand::sleepMs(300);
    idleFor("drive screen (poll without pause)", seconds);
    hand.click(80, 150);           // A:
    Hand::sleepMs(300);
    idleFor("PC-number screen (poll without pause)", seconds);
    hand.click(80, 150);           // 1
    Hand::sleepMs(300);
    idleFor("category screen (waitForPress)", seconds);
    hand.click(250, 175);
    Hand::sleepMs(500);
    idleFor("kanji pick, menu armed (waitForPress)", seconds);
    hand.click(640, 178);          // the second kanji: 試
    Hand::sleepMs(300);
    idleFor("読み wait, menu armed (waitForPress)", seconds);
    hand.click(545, 65);
    Hand::sleepMs(300);
    idleFor("tracing, waiting for the press", seconds);
    hand.moveTo(300, 150);         // stroke 1 starts on x = 300 exactly
    Hand::sleepMs(30);
    hand.press();
    Hand::sleepMs(300);
    idleFor("drag on the start column", seconds);
    hand.moveTo(301, 250);
    Hand::sleepMs(300);
    idleFor("drag loop, button held still", seconds);
    hand.moveTo(301, 350);
    Hand::sleepMs(30);
    hand.release();
    Hand::sleepMs(300);
    idleFor("tracing, waiting for the next press", seconds);
    // The share goes away: the save at the end of the kanji fails and the notice waits.
    std::filesystem::remove_all(drive);
    hand.click(250, 200, 30);
    hand.moveTo(250, 200);
    Hand::sleepMs(20);
    hand.press();
    for (int k = 1; k <= 5; ++k) {
        hand.moveTo(250 + 40 * k, 200);
        Hand::sleepMs(10);
    }
    hand.release();
    Hand::sleepMs(500);
    idleFor("failure notice (waiting for a key)", seconds);
    hand.close();
}

} // namespace

int benchmarkSave(const std::filesystem::path& share) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("mojitan-save-" + std::to_string(::getpid()));
    fs::create_directories(root);
    fs::create_directory_symlink(fs::absolute(share), root / "q");
    setDriveRoot(root);
    ScriptedScreen run;
    pupil::Pupil program(run.screen);
    program.state.driveLetter = "Q";
    program.state.pcNumber = "7";
    program.state.currentKanji = toCp932("右");
    program.state.strokeMistakeFlags[3] = 1;
    std::vector<double> ms;
    for (int i = 0; i < 100; ++i) {
        const auto t0 = Clock::now();
        pupil::saveResult(program);
        ms.push_back(msSince(t0, Clock::now()));
    }
    std::printf("saveResult on %s: median %.2f ms, p99 %.2f ms, max %.2f ms (100 saves)\n", share.c_str(),
                percentile(ms, 0.5), percentile(ms, 0.99), percentile(ms, 1.0));
    fs::remove(root / "q");
    fs::remove_all(root);
    return 0;
}

} // namespace mojitan

int main(int argc, char** argv) {
    using namespace mojitan;
    namespace fs = std::filesystem;
    const bool polled = argc > 2 && std::string(argv[argc - 1]) == "polled";
    if (polled) --argc;
    const std::string mode = argc > 1 ? argv[1] : "latency";
    if (mode == "save" && argc > 2) return benchmarkSave(argv[2]);
    const double seconds = argc > 2 ? std::atof(argv[2]) : 10;
    fs::path fixture;
    if (mode == "startup") {
    } else if (mode == "latency") {
        for (const std::string& kanji : readKanjiList(readCategoryList().front())) {
            benchmarkKanji.emplace_back();
            loadKanjiStrokes(benchmarkKanji.back(), kanji);
            closeAllFiles();
        }
    } else {
        // A folder of its own: one category with 一 and 試, whose first stroke stands on x = 300.
        const fs::path data = fs::current_path();
        fixture = fs::temp_directory_path() / ("mojitan-idle-" + std::to_string(::getpid()));
        mojitan::testing::writeTrialFolder(data, fixture);
        std::ofstream(fixture / "種類.txt", std::ios::binary) << toCp932("試し") << "\r\n\r\n";
        std::ofstream(fixture / "試し.txt", std::ios::binary)
            << toCp932("一") << "\r\n" << toCp932("試") << "\r\n\r\n";
        fs::current_path(fixture);
        setDriveRoot(fixture / "drives");
    }
    auto measuring = std::make_unique<MeasuringBackend>(makeSdlBackend());
    MeasuringBackend& backend = *measuring;
    mojitan::Screen screen(std::move(measuring));
    screen.setQuietWaits(!polled);
    screen.openWindow("Mojitan　児童用"_sj);
    pupil::Pupil program(screen);
    std::thread driver;
    if (mode == "latency") driver = std::thread([&] { latencyDriver(backend); });
    else if (mode == "startup") driver = std::thread([&] { startupDriver(backend); });
    else driver = std::thread([&] { idleDriver(fixture / "drives" / "a", seconds); });
    int status = 0;
    try {
        pupil::startUp(program);
    } catch (const WindowClosed&) {
        status = 0;
    } catch (const pupil::ProgramEnded& ended) {
        status = ended.status;
    }
    driver.join();
    if (!fixture.empty()) fs::remove_all(fixture);
    return status;
}
