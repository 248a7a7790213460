// What a waiting loop costs and what reaches the window: loops that redraw the same picture
// present nothing and wait for input, tight pointer re-reads wait for the pointer to move, and
// none of it delays a press.

#include <gtest/gtest.h>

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

} // namespace
} // namespace mojitan
