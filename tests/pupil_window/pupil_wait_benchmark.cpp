// Benchmark (not a test): a build of the pupil program, measured from outside as any program
// would be, in a real window under a private Xvfb (1024 × 768) driven through XTest:
//   - CPU of the process (/proc schedstat, all threads) over SECONDS in every kind of wait,
//     the mouse at rest;
//   - press + 5 px move → first changed pixel of the screen, read back whole over and over
//     (MIT-SHM), over about 100 presses in AutoPractice: the 読み button and every stroke's
//     start;
//   - memory (PSS) at the end of each part, and start-up to the opening screen's first picture.
//   bin/pupil_wait_benchmark PROGRAM DATA [SECONDS]
// PROGRAM is a mojitan executable (of this build or another), DATA a curriculum folder (for
// the pictures and 一's stroke data). tests/window/wait_benchmark.sh runs two builds in turn.

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "shared/files/cp932.h"
#include "tests/window/external_measures.h"
#include "tests/pupil_window/trial_folder.h"
#include "tests/window/x_session.h"

namespace {

namespace fs = std::filesystem;
using namespace mojitan;
using namespace mojitan::testing;

// The latency kanji: 24 short horizontal strokes, each traced by a press at its start and a
// 5 px move to its end.
constexpr int STROKES = 24;
int strokeX(int s) { return 220 + 40 * ((s - 1) % 8); }
int strokeY(int s) { return 130 + 100 * ((s - 1) / 8); }

// A program folder of its own: category 1 "試し" with 一 and 試 (whose first stroke stands on
// x = 300, for the vertical rule), category 2 "速さ" with 速 four times.
fs::path makeFixture(const fs::path& data) {
    std::random_device random;
    const fs::path fixture = fs::temp_directory_path() / ("mojitan-wait-bench-" + std::to_string(random()));
    mojitan::testing::writeTrialFolder(data, fixture);
    std::ofstream fast(fixture / "漢字データ" / "速.txt", std::ios::binary);
    for (int s = 1; s <= STROKES; ++s)
        fast << strokeX(s) << ',' << strokeY(s) << ',' << strokeX(s) + 5 << ',' << strokeY(s) << ",*\r\n";
    fast << "z\r\n" << toCp932("速い") << "\r\n" << toCp932("はやい") << "\r\n";
    fast.close();
    std::ofstream(fixture / "種類.txt", std::ios::binary) << toCp932("試し") << "\r\n" << toCp932("速さ") << "\r\n\r\n";
    std::ofstream(fixture / "試し.txt", std::ios::binary) << toCp932("一") << "\r\n" << toCp932("試") << "\r\n\r\n";
    std::ofstream speed(fixture / "速さ.txt", std::ios::binary);
    for (int i = 0; i < 4; ++i) speed << toCp932("速") << "\r\n";
    speed << "\r\n";
    return fixture;
}

struct Program {
    Program(const XvfbServer& xvfb, const fs::path& program, const fs::path& fixture)
        : started(Clock::now()),
          process({"/bin/sh", "-c", "cd '" + fixture.string() + "' && exec '" + program.string() + "'"},
                  {"DISPLAY=" + xvfb.display(), "MOJITAN_DRIVE_ROOT=" + (fixture / "drives").string()}, false),
          x(xvfb.display()) {
        const auto found = x.findWindowOf(process.pid(), Seconds(30));
        if (!found) throw std::runtime_error("no window");
        window = *found;
        // The opening screen's dark blue, polled every millisecond.
        for (int i = 0; i < 30000 && x.pixel(window, 5, 590) != 0x000080; ++i) ScreenHand::sleepMs(1);
        startupMs = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
        std::tie(left, top) = x.screenPosition(window);
    }
    void close() {
        x.sendDeleteWindow(window);
        status = process.waitForExit(Seconds(10)).value_or(-1);
    }
    Clock::time_point started;
    ChildProcess process;
    XConnection x;
    Window window = 0;
    int left = 0, top = 0;
    double startupMs = 0;
    int status = -1;
};

void waitRow(const char* wait, int pid, double seconds) {
    std::printf("  %-46s %6.3f %% of a core over %.0f s\n", wait, 100 * coreShareOver(pid, seconds), seconds);
    std::fflush(stdout);
}

void idleRun(const XvfbServer& xvfb, const fs::path& programPath, const fs::path& fixture, double seconds) {
    Program program(xvfb, programPath, fixture);
    ScreenHand hand(xvfb.display());
    const int pid = program.process.pid();
    auto click = [&](int px, int py, double holdMs = 80) { hand.click(program.left + px, program.top + py, holdMs); };
    auto moveTo = [&](int px, int py) { hand.moveTo(program.left + px, program.top + py); };
    std::printf("start-up to the opening screen's first picture: %.1f ms\n", program.startupMs);
    std::printf("CPU in every wait:\n");
    waitRow("opening screen, typing (pauses; 3 s)", pid, 3);
    click(300, 250);
    ScreenHand::sleepMs(300);
    waitRow("mode choice (poll without pause)", pid, seconds);
    click(500, 450);  // 手動
    ScreenHand::sleepMs(300);
    waitRow("drive screen (poll without pause)", pid, seconds);
    click(80, 150);  // A:
    ScreenHand::sleepMs(300);
    waitRow("PC-number screen (poll without pause)", pid, seconds);
    click(80, 150);  // 1
    ScreenHand::sleepMs(300);
    waitRow("category screen (waitForPress)", pid, seconds);
    click(250, 175);
    ScreenHand::sleepMs(500);
    waitRow("kanji pick, menu armed (waitForPress)", pid, seconds);
    click(640, 178);  // 試
    ScreenHand::sleepMs(300);
    waitRow("読み wait, menu armed (waitForPress)", pid, seconds);
    click(545, 65);
    ScreenHand::sleepMs(300);
    waitRow("tracing, waiting for the press", pid, seconds);
    moveTo(300, 150);  // stroke 1 starts on x = 300 exactly
    ScreenHand::sleepMs(30);
    hand.press();
    ScreenHand::sleepMs(300);
    waitRow("drag on the start column", pid, seconds);
    moveTo(301, 250);
    ScreenHand::sleepMs(300);
    waitRow("drag loop, button held still", pid, seconds);
    moveTo(301, 350);
    ScreenHand::sleepMs(30);
    hand.release();
    ScreenHand::sleepMs(300);
    waitRow("tracing, waiting for the next press", pid, seconds);
    // The share goes away: the save at the end of the kanji fails and the notice waits.
    fs::remove_all(fixture / "drives" / "a");
    moveTo(250, 200);
    ScreenHand::sleepMs(20);
    hand.press();
    for (int k = 1; k <= 5; ++k) {
        moveTo(250 + 40 * k, 200);
        ScreenHand::sleepMs(10);
    }
    hand.release();
    ScreenHand::sleepMs(500);
    waitRow("failure notice (waiting for a key)", pid, seconds);
    std::printf("memory at the end: %s\n", memoryOf(pid).c_str());
    program.close();
    fs::create_directories(fixture / "drives" / "a");
}

void latencyRun(const XvfbServer& xvfb, const fs::path& programPath, const fs::path& fixture) {
    Program program(xvfb, programPath, fixture);
    ScreenHand hand(xvfb.display());
    auto click = [&](int px, int py) { hand.click(program.left + px, program.top + py); };
    click(300, 250);  // skips the typing
    ScreenHand::sleepMs(300);
    click(200, 450);  // 自動
    ScreenHand::sleepMs(500);
    click(550, 175);  // 速さ
    ScreenHand::sleepMs(800);
    std::vector<double> read, strokes;
    int missed = 0;
    auto measure = [&](int px, int py, std::vector<double>& into) {
        const auto ms = hand.pressAndMoveLatency(program.left + px, program.top + py);
        if (ms) into.push_back(*ms); else ++missed;
    };
    for (int k = 0; k < 4; ++k) {
        measure(545, 65, read);
        hand.release();
        ScreenHand::sleepMs(300);
        for (int s = 1; s <= STROKES; ++s) {
            measure(strokeX(s), strokeY(s), strokes);
            ScreenHand::sleepMs(20);
            hand.release();
            ScreenHand::sleepMs(150);
        }
        ScreenHand::sleepMs(1500);  // the praise and the clean-up
    }
    std::vector<double> all = read;
    all.insert(all.end(), strokes.begin(), strokes.end());
    std::printf("press + 5 px move -> first changed pixel over %zu presses (%d without a change within 1 s): "
                "median %.2f ms, p90 %.2f ms, max %.2f ms; 読み %.2f / %.2f, strokes %.2f / %.2f (median / p90); "
                "one whole-screen read-back %.2f ms\n",
                all.size(), missed, percentile(all, 0.5), percentile(all, 0.9), percentile(all, 1.0),
                percentile(read, 0.5), percentile(read, 0.9), percentile(strokes, 0.5), percentile(strokes, 0.9),
                hand.meanReadBackMs());
    std::printf("memory after the presses: %s\n", memoryOf(program.process.pid()).c_str());
    program.close();
}

// A termination signal at a wait, the mouse at rest: the time until the process has ended
// (reaped by polling every 5 ms) and its status.
void signalRun(const XvfbServer& xvfb, const fs::path& programPath, const fs::path& fixture) {
    struct Case {
        const char* wait;
        int signal;
        const char* name;
    };
    const Case cases[] = {{"the opening's typing (pauses)", SIGINT, "SIGINT"},
                          {"the mode choice (poll without pause)", SIGHUP, "SIGHUP"},
                          {"tracing, waiting for the press (waitForPress)", SIGTERM, "SIGTERM"},
                          {"the praise (a pause of 1 s)", SIGTERM, "SIGTERM"}};
    std::printf("termination signal -> process ended:\n");
    for (int i = 0; i < 4; ++i) {
        Program program(xvfb, programPath, fixture);
        ScreenHand hand(xvfb.display());
        auto click = [&](int px, int py) {
            hand.click(program.left + px, program.top + py);
            ScreenHand::sleepMs(400);
        };
        if (i >= 1) click(300, 250);
        if (i == 2) {
            click(200, 450);  // 自動
            click(250, 175);  // 試し
            click(545, 65);   // 読み of 一
        }
        if (i == 3) {
            click(200, 450);  // 自動
            click(550, 175);  // 速さ
            click(545, 65);   // 読み of 速
            for (int stroke = 1; stroke <= STROKES; ++stroke) {
                hand.moveTo(program.left + strokeX(stroke), program.top + strokeY(stroke));
                ScreenHand::sleepMs(30);
                hand.press();
                ScreenHand::sleepMs(30);
                hand.moveTo(program.left + strokeX(stroke) + 5, program.top + strokeY(stroke));
                ScreenHand::sleepMs(30);
                hand.release();
                ScreenHand::sleepMs(120);
            }
        }
        ScreenHand::sleepMs(i == 0 ? 500 : i == 3 ? 100 : 1000);
        const auto sent = Clock::now();
        ::kill(program.process.pid(), cases[i].signal);
        const auto status = program.process.waitForExit(Seconds(10));
        std::printf("  %-7s at %-46s %6.1f ms, status %d\n", cases[i].name, cases[i].wait,
                    std::chrono::duration<double, std::milli>(Clock::now() - sent).count(), status.value_or(-1));
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PROGRAM DATA [SECONDS]\n", argv[0]);
        return 2;
    }
    const fs::path program = fs::absolute(argv[1]), data = fs::absolute(argv[2]);
    const double seconds = argc > 3 ? std::stod(argv[3]) : 20.0;
    const fs::path fixture = makeFixture(data);
    int status = 0;
    try {
        XvfbServer xvfb("1024x768x24");
        std::printf("%s\n", program.c_str());
        latencyRun(xvfb, program, fixture);
        idleRun(xvfb, program, fixture, seconds);
        signalRun(xvfb, program, fixture);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "pupil_wait_benchmark: %s\n", error.what());
        status = 1;
    }
    fs::remove_all(fixture);
    return status;
}
