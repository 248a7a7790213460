// The Screen on a real SDL window under a private Xvfb: caption and client area, the
// picture, a click made with xdotool seen by polling and by the armed handler, the picture
// scaled with the window and the pointer mapped back, a key ending the failure notice, and
// the close button's message ending the program with status 0, and so does a termination
// signal.

#include <gtest/gtest.h>
#include <signal.h>

#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "tests/window/x_session.h"

namespace mojitan {
namespace {

using testing::ChildProcess;
using testing::Seconds;
using testing::XConnection;
using testing::XvfbServer;

// Generous: the test machine may be busy with other tests; nothing waits this long when
// things work.
constexpr Seconds PATIENCE(30);

constexpr unsigned long DARK_BLUE = 0x000080, RED = 0xFF0000, YELLOW = 0xFFFF00, BLACK = 0x000000;

class RealWindow : public ::testing::Test {
protected:
    // shellFirst: shell commands run before the probe takes the shell's place (to start it
    // with a signal ignored, as nohup does).
    void start(const std::string& mode = "", const std::string& shellFirst = "") {
        xvfb_ = std::make_unique<XvfbServer>();
        x_ = std::make_unique<XConnection>(xvfb_->display());
        std::vector<std::string> argv{WINDOW_PROBE};
        if (!shellFirst.empty()) argv = {"/bin/sh", "-c", shellFirst + " exec \"$0\" \"$@\"", WINDOW_PROBE};
        if (!mode.empty()) argv.push_back(mode);
        probe_ = std::make_unique<ChildProcess>(argv, std::vector<std::string>{"DISPLAY=" + xvfb_->display()}, true);
        ASSERT_EQ(nextLine(), "ready");
        const auto window = x_->findWindowOf(probe_->pid(), PATIENCE);
        ASSERT_TRUE(window) << "no viewable Mojitan window of the probe";
        window_ = *window;
        // The picture is up: the background and the red box (full screen: scaled, see there).
        if (mode == "--fullscreen") return;
        ASSERT_TRUE(x_->waitForPixel(window_, 50, 50, DARK_BLUE, PATIENCE));
        ASSERT_TRUE(x_->waitForPixel(window_, 150, 150, RED, PATIENCE));
    }

    std::string nextLine() { return probe_->readLine(PATIENCE).value_or("<nothing>"); }

    // The next line that is the word or starts with it, skipping the others.
    std::string nextLineStarting(const std::string& word) {
        for (;;) {
            const std::string line = nextLine();
            if (line == "<nothing>" || line == word || line.rfind(word + " ", 0) == 0) return line;
        }
    }

    void xdotool(const std::vector<std::string>& args) {
        std::vector<std::string> argv{"xdotool"};
        argv.insert(argv.end(), args.begin(), args.end());
        ASSERT_EQ(testing::runCommand(argv, {"DISPLAY=" + xvfb_->display()}, PATIENCE), 0) << "xdotool failed";
    }

    std::string windowId() const { return std::to_string(window_); }

    void closeAndExpectStatusZero() {
        x_->sendDeleteWindow(window_);
        EXPECT_EQ(nextLineStarting("closed"), "closed");
        EXPECT_EQ(probe_->waitForExit(PATIENCE), std::optional<int>(0));
    }

    std::unique_ptr<XvfbServer> xvfb_;
    std::unique_ptr<XConnection> x_;
    std::unique_ptr<ChildProcess> probe_;
    Window window_ = 0;
};

TEST_F(RealWindow, OpensWithItsCaptionAndAn800By600ClientArea) {
    start();
    EXPECT_EQ(x_->utf8Caption(window_), "Mojitan　児童用");
    EXPECT_EQ(x_->clientSize(window_), (std::pair<int, int>{800, 600}));
    EXPECT_EQ(x_->pixel(window_, 0, 0), DARK_BLUE);
    EXPECT_EQ(x_->pixel(window_, 100, 100), RED);
    EXPECT_EQ(x_->pixel(window_, 199, 199), RED);
    EXPECT_EQ(x_->pixel(window_, 200, 200), DARK_BLUE);
    EXPECT_EQ(x_->pixel(window_, 799, 599), YELLOW);
    closeAndExpectStatusZero();
}

TEST_F(RealWindow, AClickIsSeenByPollingAndByTheArmedHandler) {
    start();
    // Held until polling has seen it, so the level is there to be seen.
    xdotool({"mousemove", "--window", windowId(), "150", "160", "mousedown", "1"});
    EXPECT_EQ(nextLineStarting("press"), "press 150 160");
    EXPECT_EQ(nextLineStarting("down"), "down 150 160");
    xdotool({"mousemove", "--window", windowId(), "420", "330", "mouseup", "1"});
    EXPECT_EQ(nextLineStarting("up"), "up 420 330");
    // A quick click: whatever polling makes of it, the handler gets the press.
    xdotool({"mousemove", "--window", windowId(), "640", "480", "click", "1"});
    EXPECT_EQ(nextLineStarting("press"), "press 640 480");
    closeAndExpectStatusZero();
}

TEST_F(RealWindow, AnEnlargedWindowScalesThePictureAndMapsThePointerBack) {
    start();
    // Twice as large, with 50 pixels of black on either side.
    x_->moveAndResize(window_, 1700, 1200);
    ASSERT_TRUE(x_->waitForPixel(window_, 50 + 2 * 150, 2 * 150, RED, PATIENCE));
    EXPECT_EQ(x_->pixel(window_, 10, 600), BLACK);
    EXPECT_EQ(x_->pixel(window_, 1690, 600), BLACK);
    EXPECT_EQ(x_->pixel(window_, 50, 0), DARK_BLUE);
    EXPECT_EQ(x_->pixel(window_, 50 + 2 * 100 - 1, 2 * 150), DARK_BLUE);
    EXPECT_EQ(x_->pixel(window_, 50 + 2 * 100, 2 * 150), RED);
    EXPECT_EQ(x_->pixel(window_, 1649, 1199), YELLOW);
    xdotool({"mousemove", "--window", windowId(), "451", "301", "mousedown", "1"});
    EXPECT_EQ(nextLineStarting("down"), "down 200 150");
    // Released in the black margin: outside the drawing area it does not count, and the
    // last position inside stays.
    xdotool({"mousemove", "--window", windowId(), "20", "301", "mouseup", "1"});
    xdotool({"mousemove", "--window", windowId(), "1649", "1199"});
    EXPECT_EQ(nextLineStarting("up"), "up 799 599");
    closeAndExpectStatusZero();
}

// Full screen on the 1920 × 1200 screen: the picture 1600 × 1200 (twice its size) with 160
// pixels of black either side; a press and a release made there land where they were made.
TEST_F(RealWindow, FullScreenFillsTheScreenWithThePictureScaledAndMapsThePointerBack) {
    start("--fullscreen");
    ASSERT_TRUE(x_->waitForPixel(window_, 160 + 2 * 150, 2 * 150, RED, PATIENCE));
    EXPECT_EQ(x_->clientSize(window_), (std::pair<int, int>(1920, 1200)));
    EXPECT_EQ(x_->pixel(window_, 10, 600), BLACK);
    EXPECT_EQ(x_->pixel(window_, 159, 600), BLACK);
    EXPECT_EQ(x_->pixel(window_, 1760, 600), BLACK);
    EXPECT_EQ(x_->pixel(window_, 160, 0), DARK_BLUE);
    EXPECT_EQ(x_->pixel(window_, 160 + 2 * 100 - 1, 2 * 150), DARK_BLUE);
    EXPECT_EQ(x_->pixel(window_, 160 + 2 * 100, 2 * 150), RED);
    EXPECT_EQ(x_->pixel(window_, 1759, 1199), YELLOW);
    struct Case {
        int windowX, windowY;
        const char* down;
    };
    for (const Case& c : {Case{160 + 401, 301, "down 200 150"}, Case{160, 0, "down 0 0"}, Case{1759, 1199, "down 799 599"},
                          Case{160 + 2 * 385 + 1, 2 * 281 + 1, "down 385 281"}}) {
        xdotool({"mousemove", "--window", windowId(), std::to_string(c.windowX), std::to_string(c.windowY), "mousedown",
                 "1"});
        EXPECT_EQ(nextLineStarting("down"), c.down);
        xdotool({"mouseup", "1"});
        EXPECT_EQ(nextLineStarting("up"), std::string("up") + (c.down + 4));
    }
    closeAndExpectStatusZero();
}

TEST_F(RealWindow, AnUncoveredWindowShowsItsPictureAgain) {
    start();
    const auto [left, top] = x_->screenPosition(window_);
    // What the screen shows, read from the root window.
    const Window screen = x_->root();
    const Window cover = x_->cover(left + 50, top + 50, 300, 300);
    ASSERT_TRUE(x_->waitForPixel(screen, left + 150, top + 150, 0xFFFFFF, PATIENCE)) << "the cover is up";
    x_->destroy(cover);
    EXPECT_TRUE(x_->waitForPixel(screen, left + 150, top + 150, RED, PATIENCE));
    EXPECT_EQ(x_->pixel(screen, left + 60, top + 60), DARK_BLUE);
    EXPECT_EQ(x_->pixel(screen, left + 349, top + 349), DARK_BLUE);
    closeAndExpectStatusZero();
}

TEST_F(RealWindow, AClickDuringAPauseIsTakenInAfterIt) {
    start("--pause");
    xdotool({"mousemove", "--window", windowId(), "300", "310", "click", "1"});
    EXPECT_EQ(nextLine(), "paused");
    EXPECT_EQ(nextLine(), "press 300 310");
    closeAndExpectStatusZero();
}

TEST_F(RealWindow, ClosingDuringAPauseEndsTheProgramAfterIt) {
    start("--pause");
    x_->sendDeleteWindow(window_);
    EXPECT_EQ(nextLine(), "paused");
    EXPECT_EQ(nextLine(), "closed");
    EXPECT_EQ(probe_->waitForExit(PATIENCE), std::optional<int>(0));
}

TEST_F(RealWindow, AKeyEndsTheFailureNotice) {
    start("--halt");
    // The report at row 13, the notice at rows 15 and 16, in red; the key only counts once
    // the notice is up.
    // Red ink blended over the dark blue: at least half-way to red.
    const auto redInRow = [&](int row) {
        return x_->countPixels(window_, 0, row * 18, 800, 18, [](unsigned long rgb) { return (rgb >> 16) >= 0x80; });
    };
    for (int tries = 0; redInRow(16) < 50 && tries < 1500; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GT(redInRow(13), 50);
    EXPECT_EQ(redInRow(14), 0);
    EXPECT_GT(redInRow(15), 50);
    EXPECT_GT(redInRow(16), 50);
    xdotool({"windowfocus", windowId()});
    xdotool({"key", "space"});
    EXPECT_EQ(nextLine(), "returned");
    EXPECT_EQ(probe_->waitForExit(PATIENCE), std::optional<int>(0));
}

TEST_F(RealWindow, TheCloseButtonsMessageEndsTheProgramWithStatusZero) {
    start();
    closeAndExpectStatusZero();
}

// A termination signal ends the program as the close button does, while it waits with
// nothing happening; one that was ignored when the program started (nohup) stays ignored.
TEST_F(RealWindow, ATerminationSignalEndsTheProgramUnlessItWasIgnoredAtStart) {
    start("", "trap '' HUP;");
    ASSERT_EQ(::kill(probe_->pid(), SIGHUP), 0);
    EXPECT_EQ(probe_->waitForExit(Seconds(0.5)), std::nullopt) << "SIGHUP was ignored at start";
    ASSERT_EQ(::kill(probe_->pid(), SIGTERM), 0);
    EXPECT_EQ(nextLineStarting("closed"), "closed");
    EXPECT_EQ(probe_->waitForExit(PATIENCE), std::optional<int>(0));
}

} // namespace
} // namespace mojitan
