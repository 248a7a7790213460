// The start-up failure box of a program under a private Xvfb, and a termination signal while
// it is up: the program ends at once, and the box (shown by a process of its own) goes with it.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/window/x_session.h"

namespace mojitan {
namespace {

using testing::ChildProcess;
using testing::Seconds;
using testing::XConnection;
using testing::XvfbServer;

constexpr Seconds PATIENCE(30);

TEST(StartupBox, ATerminationSignalWhileTheBoxIsUpEndsTheProgramAndTheBox) {
    namespace fs = std::filesystem;
    const fs::path empty = fs::temp_directory_path() / ("mojitan-startup-box-" + std::to_string(::getpid()));
    fs::create_directories(empty);
    std::ofstream{empty / "none.conf"};
    XvfbServer xvfb;
    XConnection x(xvfb.display());
    // No curriculum in the folder it is started in: the start-up failure and its box.
    const std::string command = "cd '" + empty.string() + "' && exec '" + MOJITAN_BINARY_DIR + "/bin/mojitan'";
    ChildProcess program({"/bin/sh", "-c", command},
                         {"DISPLAY=" + xvfb.display(), "MOJITAN_CONFIG=" + (empty / "none.conf").string()}, false);
    ASSERT_TRUE(x.findWindowNamed("Mojitan　児童用", PATIENCE)) << "no start-up box";

    const auto sent = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(program.pid(), SIGTERM), 0);
    const std::optional<int> status = program.waitForExit(Seconds(5));
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent).count();
    ASSERT_TRUE(status) << "still running 5 s after SIGTERM";
    EXPECT_EQ(*status, 128 + SIGTERM);
    EXPECT_LT(ms, 100 * 5) << "ended " << ms << " ms after the signal (goal 100 ms; slack for a loaded machine)";
    // The box's own process went with it: no window of that caption is left.
    bool gone = false;
    for (int look = 0; look < 50 && !gone; ++look) {
        gone = !x.findWindowNamed("Mojitan　児童用", Seconds(0.05));
        if (!gone) ::usleep(20'000);
    }
    EXPECT_TRUE(gone) << "the box stayed on screen";
    fs::remove_all(empty);
}

} // namespace
} // namespace mojitan
