// Benchmark, not a test: the teacher program in its real window under a private Xvfb, as the
// teacher meets it.
//   bin/teacher_window_benchmark [seconds]
// - start-up to the first frame: from starting the process until the window shows the drive
//   screen (its teal background read back from the X server, polled every millisecond);
// - waiting for a click on the table: CPU time of the process over the given seconds (10 by
//   default) while the main loop polls, as a share of one core;
// - peak resident memory (VmHWM) at the end.
// Goals: first frame under 150 ms, under 0.5 % of a core, under 40 MB.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

#include "tests/window/x_session.h"

#ifndef TEACHER_PROGRAM
#error "TEACHER_PROGRAM must name the program"
#endif

namespace {

using namespace mojitan::testing;
using Clock = std::chrono::steady_clock;

double cpuSecondsOf(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) {
            stime = std::stol(field);
            break;
        }
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

long peakRssKb(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

bool waitFor(XConnection& x, Window window, int px, int py, unsigned long rgb) {
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < deadline) {
        if (x.pixel(window, px, py) == rgb) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::stod(argv[1]) : 10.0;
    const std::filesystem::path program = TEACHER_PROGRAM;
    const std::filesystem::path data = program.parent_path().parent_path() / "data";
    std::random_device random;
    const std::filesystem::path drives = std::filesystem::temp_directory_path() / ("mojitan-bench-" + std::to_string(random()));
    for (char letter = 'a'; letter <= 'z'; ++letter) std::filesystem::create_directories(drives / std::string(1, letter));

    XvfbServer xvfb;
    XConnection x(xvfb.display());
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

    const auto click = [&](int px, int py) {
        runCommand({"xdotool", "mousemove", "--window", std::to_string(*window), std::to_string(px), std::to_string(py),
                    "mousedown", "1", "sleep", "0.15", "mouseup", "1"},
                   {"DISPLAY=" + xvfb.display()}, Seconds(30));
    };
    click(250, 270);
    waitFor(x, *window, 150, 230, 0x0000FF);
    click(250, 175);
    waitFor(x, *window, 390, 515, 0x008000);
    click(314, 292);
    if (!waitFor(x, *window, 600, 20, 0x008000)) {
        std::fprintf(stderr, "no table\n");
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    const double cpuBefore = cpuSecondsOf(teacher.pid());
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double cpu = cpuSecondsOf(teacher.pid()) - cpuBefore;
    const long rss = peakRssKb(teacher.pid());
    x.sendDeleteWindow(*window);
    const auto status = teacher.waitForExit(Seconds(10));
    std::filesystem::remove_all(drives);

    std::printf("first frame %.1f ms; waiting for a click on the table: %.3f%% of one core over %.0f s; "
                "peak RSS %.1f MB; exit status %d\n",
                firstFrameMs, 100.0 * cpu / seconds, seconds, double(rss) / 1024.0, status.value_or(-1));
    return 0;
}
