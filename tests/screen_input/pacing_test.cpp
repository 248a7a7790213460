// What a waiting loop costs and what reaches the window: loops that redraw the same picture
// present nothing and wait for input, tight pointer re-reads wait for the pointer to move, and
// none of it delays a press.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/screen_input/scripted_fixture.h"

namespace mojitan {
namespace {

using testing::openScripted;

// One idle pass of a drag-like loop: a disc drawn and erased again by xor, a label rewritten,
// the pointer read, a box redrawn, the button asked.
bool dragPass(Screen& screen) {
    const int x = screen.pointerX(), y = screen.pointerY();
    screen.drawEllipse(x, y, 10, 1, 1, Fill::FILLED, DrawOp::XOR);
    screen.drawEllipse(x, y, 10, 1, 1, Fill::FILLED, DrawOp::XOR);
    screen.fillBox(200, 490, 463, 580, 2);
    screen.drawText(200, 510, "い～ち"_sj, 2, 2, 13);
    screen.fillBox(490, 490, 570, 580, 13);
    return screen.leftButtonDown();
}

TEST(Pacing, ALoopRedrawingTheSamePicturePresentsNothingAndWaitsForInput) {
    Script script;
    script.at(50).moveTo(300, 300).press().at(5000).release();
    auto run = openScripted(std::move(script));
    Screen& screen = run->screen;
    while (!screen.leftButtonDown()) {
    }
    dragPass(screen);
    dragPass(screen);
    const auto presents = run->backend.presentCount();
    const auto steps = run->backend.stepCount();
    while (dragPass(screen)) {
    }
    EXPECT_EQ(run->backend.presentCount(), presents) << "the xor disc and the unchanged texts never reach the window";
    EXPECT_TRUE(run->backend.showsCurrentPicture());
    // Nearly 5 s of holding the button still: each pass waits the long bound for input.
    const double passes = double(run->backend.stepCount() - steps) / 7;
    EXPECT_LT(passes, 5000.0 / 50 * 1.2);
    EXPECT_NEAR(run->backend.nowMs(), 5000, 1);
}

TEST(Pacing, AChangeWhileDrawingShowsOnceItHasLastedAFrame) {
    auto run = openScripted();
    Screen& screen = run->screen;
    screen.pause(2);
    const auto presents = run->backend.presentCount();
    // Drawing that changes the picture for 100 ms without polling: shown frame by frame.
    for (int i = 0; i < 1000; ++i) screen.fillBox(i % 800, 0, i % 800, 5, 1 + i % 15);
    EXPECT_GE(run->backend.presentCount() - presents, 5u);
    EXPECT_LE(run->backend.presentCount() - presents, 7u);
}

TEST(Pacing, TightPointerRereadsWaitForThePointerToMove) {
    Script script;
    script.at(20).moveTo(385, 200).at(3000).moveTo(386, 200);
    auto run = openScripted(std::move(script));
    Screen& screen = run->screen;
    screen.pause(5);
    const auto steps = run->backend.stepCount();
    int x = 0;
    while ((x = screen.pointerX()) == 385) screen.pointerY();
    EXPECT_EQ(x, 386);
    EXPECT_NEAR(run->backend.nowMs(), 3000, 1) << "the move is seen when it comes";
    EXPECT_LT(run->backend.stepCount() - steps, 2 * (3000 / 50) + 10) << "about 50 ms per re-read, not a busy loop";
}

TEST(Pacing, APressIsJudgedWithoutWaiting) {
    // The pupil's press: the button found down, then x and y read at once.
    Script script;
    script.at(100).moveTo(250, 180).press().at(2000).release();
    auto run = openScripted(std::move(script));
    Screen& screen = run->screen;
    while (!screen.leftButtonDown()) {
    }
    const double seen = run->backend.nowMs();
    EXPECT_LT(seen, 100.5);
    EXPECT_EQ(screen.pointerX(), 250);
    EXPECT_EQ(screen.pointerY(), 180);
    EXPECT_LT(run->backend.nowMs() - seen, 0.5) << "reading the press position does not wait";
}

TEST(Pacing, AskingAgainAfterThePressWasSeenDoesNotWaitForMoreInput) {
    // A pupil who presses and then holds the mouse still: the press is judged and the drag
    // begins at once, although no further event comes.
    Script script;
    script.at(100).moveTo(250, 180).press().at(3000).release();
    auto run = openScripted(std::move(script));
    Screen& screen = run->screen;
    while (!screen.leftButtonDown()) screen.pause(1);
    const double seen = run->backend.nowMs();
    EXPECT_TRUE(screen.leftButtonDown()) << "still down";
    screen.pointerX();
    screen.pointerY();
    EXPECT_TRUE(screen.leftButtonDown()) << "the drag's first look";
    screen.fillBox(200, 490, 463, 580, 2);
    EXPECT_TRUE(screen.leftButtonDown()) << "its second";
    EXPECT_LT(run->backend.nowMs() - seen, 1.0);
    // Going round the same loop with nothing new: now the polls wait.
    for (int i = 0; i < 10; ++i) {
        screen.fillBox(200, 490, 463, 580, 2);
        screen.leftButtonDown();
    }
    EXPECT_GT(run->backend.nowMs() - seen, 300.0);
}

TEST(Pacing, AnXorBoxDrawnTwiceRestoresThePicture) {
    auto run = openScripted();
    Screen& screen = run->screen;
    screen.fillBox(0, 0, 799, 599, 2);
    screen.drawText(0, 530, " 1"_sj, 1, 1, 7);
    const Surface before = screen.surface();
    screen.fillBox(5, 530, 795, 550, 2, DrawOp::XOR);
    EXPECT_NE(screen.surface().pixel(400, 540), before.pixel(400, 540));
    screen.fillBox(5, 530, 795, 550, 2, DrawOp::XOR);
    for (int y = 520; y < 560; ++y)
        for (int x = 0; x < 800; ++x) ASSERT_EQ(screen.surface().pixel(x, y), before.pixel(x, y));
}

// Quiet waits: every kind of idle loop of the programs sleeps through 10 s with a handful of
// steps and sees the press that ends it as it arrives.
TEST(QuietWaits, EveryIdleLoopSleepsUntilInputAndSeesItAtOnce) {
    struct Loop {
        const char* name;
        std::function<void(Screen&)> runUntilInput;
    };
    const std::vector<Loop> loops = {
        {"a 10 ms poll for the press", [](Screen& s) { testing::waitForPress(s); }},
        {"a 10 ms poll redrawing the same box",
         [](Screen& s) {
             while (!s.leftButtonDown()) {
                 s.fillBox(0, 0, 99, 99, 4);
                 s.pause(1);
             }
         }},
        {"a poll without pause", [](Screen& s) { while (!s.leftButtonDown()) {} }},
        {"the drag loop, the button held still",
         [](Screen& s) {
             while (!s.leftButtonDown()) {}
             while (dragPass(s)) {}
         }},
        {"pointer re-reads", [](Screen& s) { while (s.pointerX() == 385) s.pointerY(); }},
        {"the failure notice", [](Screen& s) { s.haltWithNotice("児童用"_sj, 12); }},
    };
    for (const Loop& loop : loops) {
        SCOPED_TRACE(loop.name);
        Script script;
        const bool drag = std::string(loop.name).find("drag") != std::string::npos;
        script.at(5).moveTo(385, 300);
        if (drag) script.press();
        script.at(10'000).moveTo(390, 300);
        if (drag) script.release(); else script.press().key();
        auto run = openScripted(std::move(script));
        run->screen.fillBox(0, 0, 99, 99, 4);
        run->screen.pause(5);
        const auto steps = run->backend.stepCount();
        loop.runUntilInput(run->screen);
        EXPECT_GE(run->backend.nowMs(), 10'000);
        EXPECT_LT(run->backend.nowMs(), 10'001) << "the input is seen as it arrives (steps cost 0.1 ms here)";
        EXPECT_LT(run->backend.stepCount() - steps, 70u) << "a few rounds, not a hundred a second";
    }
}

// A loop that polls and pauses but changes the picture on every round is a timed sequence,
// not a wait: it keeps its pace to the step.
TEST(QuietWaits, ALoopThatChangesThePictureEveryRoundKeepsItsPace) {
    double took[2] = {};
    for (const bool quiet : {false, true}) {
        auto run = openScripted();
        run->screen.setQuietWaits(quiet);
        const double start = run->backend.nowMs();
        for (int round = 0; round < 50; ++round) {
            run->screen.fillBox(0, 0, 9, 9, 1 + round % 2);
            run->screen.leftButtonDown();
            run->screen.pause(1);
        }
        took[quiet] = run->backend.nowMs() - start;
    }
    EXPECT_EQ(took[1], took[0]);
    EXPECT_NEAR(took[1], 50 * (10 + 3 * 0.1), 0.01) << "50 pauses of 10 ms and three steps of 0.1 ms a round";
}

} // namespace
} // namespace mojitan
