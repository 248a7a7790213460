// A small program on the real window for the window test and the idle benchmark. It draws
// a fixed picture and reports on stdout, one line each, what the Screen sees:
//     press X Y   the armed left-press handler ran, pointer at (X, Y)
//     down X Y    polling saw the left button go down at (X, Y)
//     up X Y      ... and come up again
//     closed      the window was closed (exit status 0)
// Modes: (none) report clicks until closed; --halt print a failure report and wait for a
// key ("returned", status 0); --pause pause 3 s ("paused"), then poll; --idle SECONDS poll the button without pause for that long,
// then print "cpu_seconds=… peak_rss_kb=…" and the measured length of pause(1).

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "shared/files/cp932.h"
#include "shared/screen/backends/sdl_backend.h"
#include "shared/screen/screen.h"

using namespace mojitan;

namespace {

void say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

void drawPicture(Screen& screen) {
    screen.clearWindow();
    screen.fillBox(0, 0, 799, 599, 2);
    screen.fillBox(100, 100, 199, 199, 5);
    screen.fillBox(600, 400, 799, 599, 13);
    screen.drawText(220, 100, "窓のテスト"_sj, 2, 2, 15);
}

int reportClicks(Screen& screen) {
    screen.armLeftPress([&] {
        const int x = screen.pointerX(), y = screen.pointerY();
        say("press " + std::to_string(x) + " " + std::to_string(y));
    });
    say("ready");
    for (;;) {
        while (!screen.leftButtonDown()) {
        }
        int x = screen.pointerX(), y = screen.pointerY();
        say("down " + std::to_string(x) + " " + std::to_string(y));
        while (screen.leftButtonDown()) {
        }
        x = screen.pointerX();
        y = screen.pointerY();
        say("up " + std::to_string(x) + " " + std::to_string(y));
    }
}

// Input during a pause is taken in after it: the handler's line follows "paused".
int pauseThenPoll(Screen& screen) {
    screen.armLeftPress([&] {
        const int x = screen.pointerX(), y = screen.pointerY();
        say("press " + std::to_string(x) + " " + std::to_string(y));
    });
    say("ready");
    screen.pause(300);
    say("paused");
    for (;;) screen.leftButtonDown();
}

int haltAfterReport(Screen& screen) {
    screen.setTextPosition(1, 13);
    screen.setTextColour(5);
    screen.printLine({PrintItem::text("番号"_sj), PrintItem::number(63, PrintContinuation::NEXT_ZONE),
                      PrintItem::text("行"_sj), PrintItem::number(__LINE__)});
    say("ready");
    screen.haltWithNotice("児童用"_sj, __LINE__);
    say("returned");
    return 0;
}

int idle(Screen& screen, double seconds) {
    screen.pause(10);  // the picture is up before the measured wait
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    long polls = 0;
    while (std::chrono::steady_clock::now() < end) {
        screen.leftButtonDown();
        ++polls;
    }
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    // How long a pause of one tick really takes: the pace of the typing and of the waits.
    const auto pausesStart = std::chrono::steady_clock::now();
    constexpr int PAUSES = 100;
    for (int i = 0; i < PAUSES; ++i) screen.pause(1);
    const double pauseMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - pausesStart).count() / PAUSES;
    auto cpu = [](const rusage& u) {
        return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    };
    char line[200];
    std::snprintf(line, sizeof line, "cpu_seconds=%.3f wall_seconds=%.1f polls=%ld peak_rss_kb=%ld pause1_ms=%.2f",
                  cpu(after) - cpu(before), seconds, polls, after.ru_maxrss, pauseMs);
    say(line);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    try {
        Screen screen(makeSdlBackend({.fullscreen = mode == "--fullscreen"}));
        screen.openWindow("Mojitan　児童用"_sj);
        try {
            drawPicture(screen);
            if (mode == "--halt") return haltAfterReport(screen);
            if (mode == "--pause") return pauseThenPoll(screen);
            if (mode == "--idle") return idle(screen, argc > 2 ? std::atof(argv[2]) : 10.0);
            return reportClicks(screen);
        } catch (const WindowClosed&) {
            say("closed");
            return 0;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "window_probe: %s\n", e.what());
        return 2;
    }
}
