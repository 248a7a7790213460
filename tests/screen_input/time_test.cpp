// Pauses and the pacing of polling loops in virtual time, and presenting: only a changed
// picture, at most once per display frame, and never left unshown while the program waits.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <algorithm>
#include <string>
#include <vector>

#include "tests/screen_input/scripted_fixture.h"
#include "tests/support/failure_matchers.h"

namespace mojitan {
namespace {

using testing::openScripted;

TEST(Pause, WaitsTicksOfTenMilliseconds) {
    for (long ticks : {0L, 1L, 9L, 250L, 65535L}) {
        SCOPED_TRACE(ticks);
        auto run = openScripted();
        const double before = run->backend.nowMs();
        run->screen.pause(ticks);
        // The pause itself, plus the one fixed tick of its step boundary.
        EXPECT_NEAR(run->backend.nowMs() - before, ticks * 10.0 + 0.1, 1e-9);
    }
}

TEST(Pause, OutsideZeroTo65535FailsWithCode5AtTheCallingStep) {
    for (long ticks : {65536L, 100000L, -1L}) {
        SCOPED_TRACE(ticks);
        auto run = openScripted();
        const double before = run->backend.nowMs();
        int line = 0;
        try {
            line = __LINE__ + 1;
            run->screen.pause(ticks);
            ADD_FAILURE() << "no failure";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.number(), 5);
            EXPECT_EQ(failure.stepLine(), line);
        }
        EXPECT_EQ(run->backend.nowMs(), before) << "a refused pause does not wait";
    }
}

TEST(Pause, InputArrivingDuringItIsTakenInAfterIt) {
    Script script;
    script.at(30).moveTo(200, 100).press().at(60).moveTo(210, 110);
    auto run = openScripted(std::move(script));
    Screen& screen = run->screen;
    EXPECT_FALSE(screen.leftButtonDown());
    screen.pause(10);
    EXPECT_EQ(screen.mouseState().x(), 0) << "nothing taken in during the pause";
    EXPECT_FALSE(screen.mouseState().leftButtonDown());
    EXPECT_TRUE(screen.leftButtonDown());
    EXPECT_EQ(screen.pointerX(), 210);
    EXPECT_EQ(screen.pointerY(), 110);
}

// waitForPress looks every 10 ms: a poll right after a pause does not wait on top of it.
// With quiet waits the loop is a pure wait: it sleeps until the press comes and sees it at
// once, a few looks in all instead of a hundred.
TEST(Polling, LookingEveryTenMillisecondsKeepsItsPaceOrSleepsUntilThePress) {
    for (const bool quiet : {false, true}) {
        SCOPED_TRACE(quiet ? "quiet waits" : "polled waits");
        Script script;
        script.at(1000).moveTo(400, 400).press();
        auto run = openScripted(std::move(script));
        run->screen.setQuietWaits(quiet);
        int looks = 1;
        while (!run->screen.leftButtonDown()) {
            run->screen.pause(1);
            ++looks;
        }
        EXPECT_GE(run->backend.nowMs(), 1000.0);
        if (quiet) {
            EXPECT_LT(run->backend.nowMs(), 1000.5) << "seen as it arrives";
            EXPECT_LE(looks, 4);
        } else {
            EXPECT_LT(run->backend.nowMs(), 1011.0);
            EXPECT_NEAR(looks, 100, 2);
        }
    }
}

// A loop without pause sees the press at once but does not spin through millions of steps
// meanwhile: the poll waits for input, a bounded time at a go, the quiet bound when quiet
// waits are on.
TEST(Polling, ALoopWithoutPauseWaitsForInput) {
    for (const bool quiet : {false, true}) {
        SCOPED_TRACE(quiet ? "quiet waits" : "polled waits");
        Script script;
        script.at(5000).moveTo(400, 400).press();
        auto run = openScripted(std::move(script));
        run->screen.setQuietWaits(quiet);
        const auto stepsBefore = run->backend.stepCount();
        while (!run->screen.leftButtonDown()) {
        }
        EXPECT_GE(run->backend.nowMs(), 5000.0);
        EXPECT_LT(run->backend.nowMs(), 5000.5);
        const auto steps = run->backend.stepCount() - stepsBefore;
        // Nothing happens meanwhile: every look waits the long bound.
        const std::int64_t bound = quiet ? Pacing::QUIET_WAIT_MICROS : Screen::IDLE_POLL_WAIT_MICROS;
        EXPECT_GE(steps, 5'000'000u / (bound + 100));
        EXPECT_LE(steps, 5'000'000u / bound + 3);
    }
}

// A loop that draws on every pass keeps a lively pace while it waits (about a hundred
// passes a second, a few more to meet the display frames), far from the idle pace; input
// still ends each wait at once.
TEST(Polling, ALoopThatDrawsWaitsTheShortBound) {
    Script script;
    script.at(1000).moveTo(400, 400).press().at(1004.5).release();
    auto run = openScripted(std::move(script));
    int passes = 0;
    double firstDown = -1, firstUpAgain = -1;
    while (run->backend.nowMs() < 2000) {
        run->screen.fillBox(0, 0, 3, 3, passes % 16);
        const bool down = run->screen.leftButtonDown();
        if (down && firstDown < 0) firstDown = run->backend.nowMs();
        if (!down && firstDown >= 0 && firstUpAgain < 0) firstUpAgain = run->backend.nowMs();
        ++passes;
    }
    EXPECT_GE(passes, 2000 * 1000 / Screen::POLL_WAIT_MICROS - 10);
    EXPECT_LE(passes, 2000 * 1000 * 3 / Screen::POLL_WAIT_MICROS / 2);
    EXPECT_GE(firstDown, 1000.0);
    EXPECT_LT(firstDown, 1000.5);
    EXPECT_GE(firstUpAgain, 1004.5);
    EXPECT_LT(firstUpAgain, 1005.0);
}

TEST(Present, OnlyAChangedPictureAtMostOncePerFrame) {
    auto run = openScripted();
    Screen& screen = run->screen;
    ScriptedBackend& backend = run->backend;
    EXPECT_EQ(backend.presentCount(), 1u) << "the window shows its first picture at once";

    // 200 ms of drawing without pause, every box changing the picture: 12 frames.
    const double start = backend.nowMs();
    const auto presentsBefore = backend.presentCount();
    for (int i = 0; i < 2000; ++i) screen.fillBox(i % 800, 0, i % 800, 10, (i + i / 800) % 16);
    const double drawn = backend.nowMs() - start;
    EXPECT_NEAR(drawn, 200.0, 1.0);
    EXPECT_LE(backend.presentCount() - presentsBefore, static_cast<unsigned>(drawn / 16.666) + 1);
    EXPECT_GE(backend.presentCount() - presentsBefore, static_cast<unsigned>(drawn / 16.666) - 1);

    // The last picture is shown while the program waits, in a pause ...
    screen.pause(5);
    EXPECT_TRUE(backend.showsCurrentPicture());
    // ... and in a polling loop; waiting with nothing drawn presents nothing more.
    screen.fillBox(0, 0, 5, 5, 3);
    screen.leftButtonDown();
    screen.leftButtonDown();
    EXPECT_TRUE(backend.showsCurrentPicture());
    const auto presentsIdle = backend.presentCount();
    for (int i = 0; i < 300; ++i) screen.leftButtonDown();
    screen.pause(100);
    EXPECT_EQ(backend.presentCount(), presentsIdle);
}

TEST(Scripted, AScriptRunOutFailsLoudlyInsteadOfHanging) {
    Script script;
    script.at(10).moveTo(1, 1);
    ScriptedOptions options;
    options.graceMicros = 60'000'000;  // a minute
    auto run = openScripted(std::move(script), options);
    EXPECT_THROW(testing::waitForPress(run->screen), ScriptExhausted);
    EXPECT_THROW(Script().at(10).at(5), std::invalid_argument);
}

TEST(Scripted, SnapshotsShowThePictureAtTheirTime) {
    const std::filesystem::path dir = std::filesystem::path(MOJITAN_BINARY_DIR) / "snapshots" / "screen_input";
    std::filesystem::remove_all(dir);
    Script script;
    script.at(50).snapshot(dir / "at50.png").at(150).snapshot(dir / "at150.png");
    auto run = openScripted(std::move(script));
    run->screen.fillBox(0, 0, 799, 599, 2);
    run->screen.pause(10);
    run->screen.fillBox(0, 0, 799, 599, 13);
    run->screen.pause(10);
    ASSERT_TRUE(std::filesystem::exists(dir / "at50.png"));
    ASSERT_TRUE(std::filesystem::exists(dir / "at150.png"));
    auto bytes = [](const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_NE(bytes(dir / "at50.png"), bytes(dir / "at150.png")) << "two different pictures";
    EXPECT_EQ(run->backend.caption(), "Mojitan　児童用"_sj);
}

} // namespace
} // namespace mojitan
