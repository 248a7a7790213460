// The armed left-press handler: pending on a press (also one inside a pause),
// run between steps, one remembered press while it runs, dropped by disarming, and free
// to throw (the pupil program restarts through it). Closing the window ends the program
// at the next step boundary.

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "tests/screen_input/scripted_fixture.h"

namespace mojitan {
namespace {

using testing::openScripted;

struct Restart {};

TEST(LeftPressHandler, PressAndReleaseInsideOnePauseAreSeenByPollingAndMakeItPendingOnce) {
    for (bool armed : {true, false}) {
        SCOPED_TRACE(armed ? "armed" : "disarmed");
        Script script;
        script.at(30).moveTo(500, 300).click(20);
        auto run = openScripted(std::move(script));
        Screen& screen = run->screen;
        std::vector<int> seenX;
        if (armed) screen.armLeftPress([&] { seenX.push_back(screen.pointerX()); });
        screen.pause(10);  // 100 ms: the whole click happens inside
        EXPECT_TRUE(seenX.empty()) << "nothing is taken in during a pause";
        EXPECT_TRUE(screen.leftButtonDown()) << "the press, kept for the next look";
        EXPECT_EQ(seenX, armed ? std::vector<int>{500} : std::vector<int>{});
        bool released = false;
        for (int i = 0; i < 20; ++i) released = released || !screen.leftButtonDown();
        EXPECT_TRUE(released) << "then the release";
        EXPECT_EQ(seenX.size(), armed ? 1u : 0u) << "one press, one run";
        EXPECT_EQ(screen.leftPressState(), armed ? LeftPressHandler::State::ARMED : LeftPressHandler::State::DISARMED);
    }
}

TEST(LeftPressHandler, RunsAtTheNextStepBoundaryAsACallFromThere) {
    Script script;
    script.at(15).moveTo(10, 10).click(5);
    auto run = openScripted(std::move(script));
    Screen& screen = run->screen;
    std::vector<int> order;
    screen.armLeftPress([&] { order.push_back(0); });
    screen.pause(3);
    order.push_back(1);
    screen.fillBox(0, 0, 5, 5, 3);  // the handler runs here, before the box
    order.push_back(2);
    EXPECT_EQ(order, (std::vector<int>{1, 0, 2}));
}

// Three presses while the handler runs: one is remembered, so it runs exactly once more,
// at a step boundary after it has returned, never inside itself.
TEST(LeftPressHandler, PressesDuringARunAreRememberedOnce) {
    Script script;
    script.at(10).moveTo(100, 100).click(10);
    for (double t : {60.0, 120.0, 180.0}) script.at(t).click(10);
    auto run = openScripted(std::move(script));
    Screen& screen = run->screen;
    int runs = 0, depth = 0, deepest = 0;
    std::vector<LeftPressHandler::State> statesInside;
    screen.armLeftPress([&] {
        ++runs;
        deepest = std::max(deepest, ++depth);
        screen.pause(30);  // 300 ms: the three presses arrive meanwhile
        screen.pointerX();  // ... and are taken in here
        statesInside.push_back(screen.leftPressState());
        EXPECT_EQ(run->backend.eventsLeft(), 0u);
        --depth;
    });
    while (runs == 0) screen.leftButtonDown();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(screen.leftPressState(), LeftPressHandler::State::PENDING);
    screen.pointerY();
    EXPECT_EQ(runs, 2);
    for (int i = 0; i < 50; ++i) screen.pause(1);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(statesInside,
              (std::vector<LeftPressHandler::State>{LeftPressHandler::State::RUNNING, LeftPressHandler::State::RUNNING}));
}

TEST(LeftPressHandler, DisarmingDropsAPendingPress) {
    Script script;
    script.at(20).moveTo(300, 300).click(10).at(200).click(10);
    auto run = openScripted(std::move(script));
    Screen& screen = run->screen;
    int runs = 0;
    screen.armLeftPress([&] { ++runs; });
    screen.pause(10);           // the first press arrives
    screen.disarmLeftPress();   // it is taken in here, and dropped
    screen.pause(30);           // the second press comes while disarmed
    screen.armLeftPress([&] { ++runs; });
    for (int i = 0; i < 10; ++i) screen.leftButtonDown();
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(screen.leftPressState(), LeftPressHandler::State::ARMED);
}

TEST(LeftPressHandler, DisarmingInsideARunDropsTheRememberedPress) {
    Script script;
    script.at(10).moveTo(300, 300).click(10).at(100).click(10);
    auto run = openScripted(std::move(script));
    Screen& screen = run->screen;
    int runs = 0;
    screen.armLeftPress([&] {
        ++runs;
        screen.pause(20);
        screen.disarmLeftPress();
    });
    while (runs == 0) screen.leftButtonDown();
    for (int i = 0; i < 10; ++i) screen.leftButtonDown();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(screen.leftPressState(), LeftPressHandler::State::DISARMED);
}

TEST(LeftPressHandler, APressOutsideTheWindowIsNotForIt) {
    Script script;
    script.at(10).moveTo(-3, 300).click(10).moveTo(300, 601).click(10);
    auto run = openScripted(std::move(script));
    int runs = 0;
    run->screen.armLeftPress([&] { ++runs; });
    run->screen.pause(20);
    run->screen.leftButtonDown();
    EXPECT_EQ(runs, 0);
}

// The menu button's handler throws to restart the program: the exception leaves the
// operation that ran it, and the Screen goes on as before.
TEST(LeftPressHandler, AThrowingHandlerLeavesTheScreenConsistent) {
    Script script;
    script.at(50).moveTo(760, 20).click(10).at(400).moveTo(100, 500).click(10).at(600).moveTo(770, 30).click(10);
    auto run = openScripted(std::move(script));
    Screen& screen = run->screen;
    int runs = 0;
    auto menuHandler = [&] {
        ++runs;
        const int x = screen.pointerX(), y = screen.pointerY();
        if (744 < x && x < 795 && 10 < y && y < 35) throw Restart{};
    };
    screen.armLeftPress(menuHandler);
    int boxes = 0;
    EXPECT_THROW(
        for (;;) {
            screen.fillBox(0, 0, 799, 599, boxes % 16);
            ++boxes;
        },
        Restart);
    EXPECT_EQ(runs, 1);
    EXPECT_GT(boxes, 0);
    EXPECT_EQ(screen.leftPressState(), LeftPressHandler::State::ARMED);
    // The restart point arms the handler again; a press elsewhere returns to the step.
    screen.armLeftPress(menuHandler);
    screen.pause(45);
    EXPECT_NO_THROW(screen.leftButtonDown());
    EXPECT_EQ(runs, 2);
    screen.pause(20);
    EXPECT_THROW(screen.drawLine(0, 0, 10, 10, 5), Restart);
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(screen.surface().pixel(5, 5), Palette::colour((boxes - 1) % 16)) << "the interrupted line is not drawn";
}

// The pupil program's opening screen in miniature: characters typed 90 ms apart with the
// handler armed; a press anywhere makes the rest appear at once; then the handler is
// disarmed, the program waits for the button to come up and takes a press in a choice box.
TEST(LeftPressHandler, APressDuringTypingSkipsTheRemainingPauses) {
    Script script;
    script.at(1000).moveTo(50, 50).click(150).at(1500).moveTo(395, 500).click(30).at(1600).moveTo(200, 500).press();
    auto run = openScripted(std::move(script));
    Screen& screen = run->screen;
    int animationDelay = 8, typedBeforePress = -1, typed = 0;
    screen.armLeftPress([&] {
        animationDelay = 0;
        typedBeforePress = typed;
    });
    for (int k = 1; k <= 40; ++k) {
        screen.drawText(34 * k - 7 - (k > 20 ? 680 : 0), k > 20 ? 90 : 30, "あ"_sj, 2, 2, 13);
        ++typed;
        if (animationDelay != 0) screen.pause(animationDelay + 1);
    }
    const double typingEnded = run->backend.nowMs();
    screen.disarmLeftPress();
    while (screen.leftButtonDown()) {
    }
    const double buttonUp = run->backend.nowMs();
    int x = 0, y = 0;
    for (;;) {
        if (screen.leftButtonDown()) {
            x = screen.pointerX();
            y = screen.pointerY();
            if (100 < x && x < 390 && 400 < y && y < 585) break;
        }
    }
    // Characters 1–12 came 90 ms apart; the press at 1000 ms, during the pause after the
    // 12th, is served when that pause is over, and the rest follow at once.
    EXPECT_EQ(typedBeforePress, 12);
    EXPECT_GE(typingEnded, 12 * 90.0);
    EXPECT_LT(typingEnded, 12 * 90.0 + 10);
    EXPECT_GE(buttonUp, 1150.0);
    EXPECT_LT(buttonUp, 1151.0);
    // The press at x = 395, in the gap between the boxes, chose nothing.
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 500);
    EXPECT_GE(run->backend.nowMs(), 1600.0);
    const std::filesystem::path snapshots = std::filesystem::path(MOJITAN_BINARY_DIR) / "snapshots";
    std::filesystem::create_directories(snapshots);
    screen.surface().writePng(snapshots / "typed_opening.png");
}

TEST(WindowClose, EndsTheProgramAtTheNextStepBoundary) {
    Script script;
    script.at(50).close();
    auto run = openScripted(std::move(script));
    Screen& screen = run->screen;
    int boxes = 0;
    try {
        for (;;) {
            screen.fillBox(0, 0, 9, 9, boxes % 2 == 0 ? 5 : 9);
            ++boxes;
        }
    } catch (const WindowClosed&) {
    }
    EXPECT_GE(run->backend.nowMs(), 50.0);
    EXPECT_LT(run->backend.nowMs(), 50.2);
    EXPECT_EQ(screen.surface().pixel(0, 0), Palette::colour((boxes - 1) % 2 == 0 ? 5 : 9))
        << "no further step after the close";
    // It stays closed: every later operation ends the same way.
    EXPECT_THROW(screen.leftButtonDown(), WindowClosed);
    EXPECT_THROW(screen.pause(1), WindowClosed);
}

TEST(WindowClose, DuringAPauseTheProgramEndsRightAfterIt) {
    Script script;
    script.at(50).close();
    auto run = openScripted(std::move(script));
    EXPECT_NO_THROW(run->screen.pause(20));
    EXPECT_GE(run->backend.nowMs(), 200.0);
    EXPECT_THROW(run->screen.pointerX(), WindowClosed);
}

TEST(WindowClose, WinsOverAPendingHandler) {
    Script script;
    script.at(20).moveTo(100, 100).click(10).wait(10).close();
    auto run = openScripted(std::move(script));
    int runs = 0;
    run->screen.armLeftPress([&] { ++runs; });
    run->screen.pause(10);
    EXPECT_THROW(run->screen.leftButtonDown(), WindowClosed);
    EXPECT_EQ(runs, 0);
}

} // namespace
} // namespace mojitan
