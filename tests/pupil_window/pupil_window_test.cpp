// build/bin/mojitan in a real window under a private Xvfb, started as `make run` starts it
// (current folder build/data, the drive root from MOJITAN_DRIVE_ROOT): the window opens on
// the typed opening screen, a click skips the typing, a click on 手動 reaches the drive
// screen, and closing the window ends the program with status 0.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "shared/screen/surface.h"
#include "tests/window/x_session.h"

namespace mojitan {
namespace {

using testing::ChildProcess;
using testing::Seconds;
using testing::XConnection;
using testing::XvfbServer;

constexpr Seconds PATIENCE(30);

unsigned long rgbOf(int paletteColour) {
    const Rgb c = Palette::colour(paletteColour);
    return (static_cast<unsigned long>(c.r) << 16) | (static_cast<unsigned long>(c.g) << 8) | c.b;
}

TEST(PupilWindow, OpensSkipsTheTypingOnAClickAndReachesTheDriveScreenFromManualTest) {
    namespace fs = std::filesystem;
    const fs::path build(MOJITAN_BINARY_DIR);
    const fs::path drives = fs::temp_directory_path() / ("mojitan-pupil-window-" + std::to_string(::getpid()));
    for (char letter = 'a'; letter <= 'z'; ++letter) fs::create_directories(drives / std::string(1, letter));

    XvfbServer xvfb;
    XConnection x(xvfb.display());
    const std::string command = "cd '" + (build / "data").string() + "' && exec '" + (build / "bin" / "mojitan").string() + "'";
    ChildProcess program({"/bin/sh", "-c", command},
                         {"DISPLAY=" + xvfb.display(), "MOJITAN_DRIVE_ROOT=" + drives.string()}, false);
    const auto window = x.findWindowOf(program.pid(), PATIENCE);
    ASSERT_TRUE(window) << "no window of build/bin/mojitan";
    EXPECT_EQ(x.utf8Caption(*window), "Mojitan　児童用");
    EXPECT_EQ(x.clientSize(*window), (std::pair<int, int>{800, 600}));
    ASSERT_TRUE(x.waitForPixel(*window, 5, 590, rgbOf(2), PATIENCE)) << "the opening screen's background";
    // Typing takes seven seconds; the choice boxes are not there yet.
    EXPECT_NE(x.pixel(*window, 105, 590 - 10), rgbOf(10));

    auto xdotool = [&](const std::vector<std::string>& args) {
        std::vector<std::string> argv{"xdotool"};
        argv.insert(argv.end(), args.begin(), args.end());
        ASSERT_EQ(testing::runCommand(argv, {"DISPLAY=" + xvfb.display()}, PATIENCE), 0);
    };
    const std::string id = std::to_string(*window);
    xdotool({"mousemove", "--window", id, "300", "250", "click", "1"});
    ASSERT_TRUE(x.waitForPixel(*window, 105, 580, rgbOf(10), Seconds(3))) << "a click skips the typing";
    // 手動, pressed and let go as a hand does.
    xdotool({"mousemove", "--window", id, "500", "450", "mousedown", "1", "sleep", "0.1", "mouseup", "1"});
    ASSERT_TRUE(x.waitForPixel(*window, 62, 132, rgbOf(10), Seconds(5))) << "the drive screen";

    x.sendDeleteWindow(*window);
    EXPECT_EQ(program.waitForExit(PATIENCE), std::optional<int>(0));
    fs::remove_all(drives);
}

} // namespace
} // namespace mojitan
