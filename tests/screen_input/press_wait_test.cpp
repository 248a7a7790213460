// The wait for a press with a time limit: it ends at a press or when the time is up, and
// sleeps until one of them comes instead of going round a loop.

#include <gtest/gtest.h>

#include <functional>

#include "shared/files/failure.h"

#include "tests/screen_input/scripted_fixture.h"

namespace mojitan {
namespace {

using testing::openScripted;

TEST(PressWait, EndsAtAPressOrWhenTheTimeIsUpWithoutPolling) {
    struct Case {
        const char* name;
        std::function<void(Script&)> input;
        bool pressed;
        double endsAtMs;  // virtual time the wait returns; it begins at 50 ms and lasts 500 at most
    };
    const Case cases[] = {
        {"nothing comes", [](Script&) {}, false, 550},
        {"a held press", [](Script& s) { s.at(120).moveTo(300, 300).press().at(400).release(); }, true, 120},
        {"a tap: press and release together", [](Script& s) { s.at(250).moveTo(300, 300).click(0); }, true, 250},
        {"a press after the time", [](Script& s) { s.at(700).moveTo(300, 300).click(); }, false, 550},
        {"a press outside the drawing area",
         [](Script& s) { s.at(100).moveTo(900, 300).press().at(200).release(); }, false, 550},
        {"only moves", [](Script& s) { s.at(100).moveTo(300, 300).at(200).moveTo(310, 300); }, false, 550},
        {"held since before the wait", [](Script& s) { s.at(0).moveTo(300, 300).press().at(650).release(); }, false,
         550},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Script script;
        c.input(script);
        script.at(2000).close();
        auto run = openScripted(std::move(script), ScriptedOptions{.stepMicros = 1});
        run->screen.pause(5);  // whatever is queued at the start is taken in before the wait
        const std::uint64_t stepsBefore = run->backend.stepCount();
        const bool pressed = run->screen.waitForLeftPress(50);
        EXPECT_EQ(pressed, c.pressed);
        EXPECT_NEAR(run->backend.nowMs(), c.endsAtMs, 0.1) << "at the press or the time limit";
        // One step boundary, then it sleeps: a polling loop would have gone round many times.
        EXPECT_LE(run->backend.stepCount() - stepsBefore, 2u);
        if (c.pressed) {
            EXPECT_TRUE(run->screen.leftButtonDown()) << "the press stays seen";
        }
    }
}

TEST(PressWait, AnArmedHandlerRunsAtItsPressAndClosingTheWindowEndsIt) {
    {
        Script script;
        script.at(100).moveTo(770, 20).click();
        auto run = openScripted(std::move(script));
        int runs = 0;
        run->screen.armLeftPress([&runs] { ++runs; });
        EXPECT_TRUE(run->screen.waitForLeftPress(100));
        EXPECT_EQ(runs, 1);
    }
    {
        Script script;
        script.at(100).close();
        auto run = openScripted(std::move(script));
        EXPECT_THROW(run->screen.waitForLeftPress(1000), WindowClosed);
        EXPECT_LT(run->backend.nowMs(), 200);
    }
    auto run = openScripted();
    EXPECT_THROW(run->screen.waitForLeftPress(65536), Failure);
}

// What copyArea takes, showImage puts back exactly.
TEST(CopyArea, KeepsAPieceOfThePictureToPutBack) {
    auto run = openScripted();
    Screen& screen = run->screen;
    screen.fillBox(0, 0, 799, 599, 2);
    screen.drawText(220, 150, "右"_sj, 4, 4, 13);
    const Surface before = screen.surface();
    const Image kept = screen.copyArea(212, 128, 557, 434);
    EXPECT_EQ(kept.width(), 346);
    EXPECT_EQ(kept.height(), 307);
    screen.fillBox(212, 128, 557, 434, 4);
    screen.showImage(kept, 212, 128);
    for (int y = 0; y < DRAWING_HEIGHT; ++y)
        for (int x = 0; x < DRAWING_WIDTH; ++x) ASSERT_EQ(screen.surface().pixel(x, y), before.pixel(x, y)) << x << "," << y;
    const Image clipped = screen.copyArea(790, 590, 900, 700);
    EXPECT_EQ(clipped.width(), 10);
    EXPECT_EQ(clipped.height(), 10);
}

} // namespace
} // namespace mojitan
