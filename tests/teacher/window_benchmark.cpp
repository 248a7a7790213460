// Benchmark, not a test: the teacher program in its real window under a private Xvfb
// (1024 × 768), as the teacher meets it, measured from outside as any program would be.
//   bin/teacher_window_benchmark [SECONDS [PROGRAM DATA]]
// PROGRAM defaults to this build's mojitan-teacher, DATA to this build's curriculum; SECONDS
// to 20. tests/window/wait_benchmark.sh runs two builds in turn.
// - start-up to the first frame: from starting the process until the window shows the drive
//   screen (its teal background read back from the X server, polled every millisecond);
// - CPU of the process (/proc schedstat, all threads) over SECONDS in every wait, the mouse at
//   rest: the drive, category and kanji screens, the table, the correct-order view;
// - press + 5 px move → first changed pixel of the screen, read back whole over and over
//   (MIT-SHM): 50 presses through the correct-order view of 川 and back to the table;
// - pictures per click on the table (presses of 10, 80 and 300 ms) and the first one's time;
// - memory (PSS) at the end; the time a termination signal or the close takes to end it.

#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/window/external_measures.h"
#include "tests/window/x_session.h"

#ifndef TEACHER_PROGRAM
#error "TEACHER_PROGRAM must name the program"
#endif

namespace {

using namespace mojitan::testing;

bool waitFor(XConnection& x, Window window, int px, int py, unsigned long rgb) {
    for (int i = 0; i < 30000; ++i) {
        if (x.pixel(window, px, py) == rgb) return true;
        ScreenHand::sleepMs(1);
    }
    return false;
}

void waitRow(const char* wait, int pid, double seconds) {
    std::printf("  %-30s %6.3f %% of a core over %.0f s\n", wait, 100 * coreShareOver(pid, seconds), seconds);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const double seconds = argc > 1 ? std::stod(argv[1]) : 20.0;
    const fs::path program = fs::absolute(argc > 3 ? fs::path(argv[2]) : fs::path(TEACHER_PROGRAM));
    const fs::path data = argc > 3 ? fs::absolute(argv[3]) : fs::path(TEACHER_PROGRAM).parent_path().parent_path() / "data";
    std::random_device random;
    const fs::path drives = fs::temp_directory_path() / ("mojitan-bench-" + std::to_string(random()));
    for (char letter = 'a'; letter <= 'z'; ++letter) fs::create_directories(drives / std::string(1, letter));

    XvfbServer xvfb("1024x768x24");
    XConnection x(xvfb.display());
    ScreenHand hand(xvfb.display());
    const std::string command =
        "cd '" + data.string() + "' && MOJITAN_DRIVE_ROOT='" + drives.string() + "' exec '" + program.string() + "'";
    const auto started = Clock::now();
    ChildProcess teacher({"sh", "-c", command}, {"DISPLAY=" + xvfb.display()}, false);
    const auto window = x.findWindowOf(teacher.pid(), Seconds(30));
    if (!window || !waitFor(x, *window, 5, 5, 0x008080)) {
        std::fprintf(stderr, "no drive screen\n");
        return 1;
    }
    const double firstFrameMs = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    const auto [left, top] = x.screenPosition(*window);
    const int pid = teacher.pid();
    const auto click = [&](int px, int py) {
        hand.click(left + px, top + py, 150);
        ScreenHand::sleepMs(300);
    };

    std::printf("%s\nstart-up to the first frame: %.1f ms\nCPU in every wait:\n", program.c_str(), firstFrameMs);
    waitRow("drive screen", pid, seconds);
    click(250, 270);  // Q:
    waitFor(x, *window, 150, 230, 0x0000FF);
    waitRow("category screen", pid, seconds);
    click(250, 175);
    waitFor(x, *window, 390, 515, 0x008000);
    waitRow("kanji screen", pid, seconds);
    click(314, 292);  // 川
    if (!waitFor(x, *window, 600, 20, 0x008000)) {
        std::fprintf(stderr, "no table\n");
        return 1;
    }
    ScreenHand::sleepMs(500);
    waitRow("the table, waiting for a click", pid, seconds);
    click(570, 15);  // 正しい筆順
    ScreenHand::sleepMs(300);
    waitRow("correct-order view, stroke 1", pid, seconds);
    // Through the rest of the view: strokes 2 and 3, the count, back to the table.
    for (int i = 0; i < 4; ++i) click(400, 590);

    // 10 times through the view: the press on 正しい筆順 and the four after it each change
    // the screen.
    std::vector<double> latency, byPress[5];
    int missed = 0;
    for (int round = 0; round < 10; ++round) {
        for (int i = 0; i < 5; ++i) {
            const auto ms = i == 0 ? hand.pressAndMoveLatency(left + 570, top + 15)
                                   : hand.pressAndMoveLatency(left + 400, top + 590);
            if (ms) {
                latency.push_back(*ms);
                byPress[i].push_back(*ms);
            } else {
                ++missed;
            }
            ScreenHand::sleepMs(50);
            hand.release();
            ScreenHand::sleepMs(250);
        }
    }
    std::printf("press + 5 px move -> first changed pixel over %zu presses (%d without a change within 1 s): "
                "median %.2f ms, p90 %.2f ms, max %.2f ms; one whole-screen read-back %.2f ms\n",
                latency.size(), missed, percentile(latency, 0.5), percentile(latency, 0.9), percentile(latency, 1.0),
                hand.meanReadBackMs());
    const char* presses[] = {"正しい筆順 (list, strokes, kanji, stroke 1)", "stroke 2", "stroke 3", "the count",
                             "back to the table (40 records read, table drawn)"};
    for (int i = 0; i < 5; ++i)
        std::printf("  %-50s median %.2f ms, p90 %.2f ms\n", presses[i], percentile(byPress[i], 0.5),
                    percentile(byPress[i], 0.9));

    // Pictures per click on the table: PC 7's record changed before each press, the press held
    // 10, 80 or 300 ms; every whole-screen read-back that differs from the one before it is a
    // picture, counted for 1 s from the press; and the press -> first changed pixel.
    const fs::path record = drives / "q" / "mjtn" / "7.dat";
    std::printf("pictures per click on the table (PC 7's record changed before each press, 8 presses each):\n");
    int changedRecords = 0;
    for (const double holdMs : {10.0, 80.0, 300.0}) {
        std::vector<double> pictures, firstMs;
        for (int i = 0; i < 8; ++i, ++changedRecords) {
            const char bytes[5] = {static_cast<char>(0x80 >> (changedRecords % 3)), 0, 0, '\x90', '\xEC'};  // 川
            std::ofstream(record, std::ios::binary | std::ios::trunc).write(bytes, 5);
            hand.moveTo(left + 400, top + 300);
            ScreenHand::sleepMs(300);
            hand.takeBaseline();
            const auto pressed = Clock::now();
            hand.press();
            bool released = false;
            int seen = 0;
            double first = -1;
            const auto sincePress = [&] { return std::chrono::duration<double, std::milli>(Clock::now() - pressed).count(); };
            while (sincePress() < 1000) {
                if (!released && sincePress() >= holdMs) {
                    hand.release();
                    released = true;
                }
                if (const auto changed = hand.firstChangeAfter(5)) {
                    if (seen++ == 0) first = std::chrono::duration<double, std::milli>(*changed - pressed).count();
                    hand.takeBaseline();
                }
            }
            if (!released) hand.release();
            pictures.push_back(seen);
            firstMs.push_back(first);
        }
        std::printf("  held %3.0f ms: %.0f pictures (min %.0f, max %.0f), first shown after median %.1f ms\n", holdMs,
                    percentile(pictures, 0.5), percentile(pictures, 0), percentile(pictures, 1), percentile(firstMs, 0.5));
    }
    std::printf("memory at the end: %s\n", memoryOf(pid).c_str());
    x.sendDeleteWindow(*window);
    const auto status = teacher.waitForExit(Seconds(10));
    std::printf("exit status %d\n", status.value_or(-1));

    // A termination signal at the drive screen, the mouse at rest: the time until the process
    // has ended (reaped by polling every 5 ms) and its status.
    std::printf("termination signal or close at the drive screen -> process ended:\n");
    const std::pair<int, const char*> signals[] = {{SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}, {SIGINT, "SIGINT"}};
    for (const auto& [signal, name] : signals) {
        ChildProcess again({"sh", "-c", command}, {"DISPLAY=" + xvfb.display()}, false);
        const auto shown = x.findWindowOf(again.pid(), Seconds(30));
        if (!shown || !waitFor(x, *shown, 5, 5, 0x008080)) return 1;
        ScreenHand::sleepMs(1000);
        const auto sent = Clock::now();
        ::kill(again.pid(), signal);
        const auto ended = again.waitForExit(Seconds(10));
        std::printf("  %-7s %6.1f ms, status %d\n", name,
                    std::chrono::duration<double, std::milli>(Clock::now() - sent).count(), ended.value_or(-1));
    }
    // The close button's message at the drive screen, the same way.
    {
        ChildProcess again({"sh", "-c", command}, {"DISPLAY=" + xvfb.display()}, false);
        const auto shown = x.findWindowOf(again.pid(), Seconds(30));
        if (!shown || !waitFor(x, *shown, 5, 5, 0x008080)) return 1;
        ScreenHand::sleepMs(1000);
        const auto sent = Clock::now();
        x.sendDeleteWindow(*shown);
        const auto ended = again.waitForExit(Seconds(10));
        std::printf("  %-7s %6.1f ms, status %d\n", "close",
                    std::chrono::duration<double, std::milli>(Clock::now() - sent).count(), ended.value_or(-1));
    }
    fs::remove_all(drives);
    return 0;
}
