// MouseState as the programs see it through the Screen: only what happens inside the
// drawing area counts, a button held while leaving stays down, the button is also taken
// from the flags of every movement inside.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/screen_input/scripted_fixture.h"

namespace mojitan {
namespace {

using testing::openScripted;

struct MouseCase {
    std::string name;
    std::function<void(Script&)> events;  // all within the first 500 ms
    bool down;
    int x, y;
};

void PrintTo(const MouseCase& c, std::ostream* os) { *os << c.name; }

class MouseModel : public ::testing::TestWithParam<MouseCase> {};

TEST_P(MouseModel, StateAfterTheEvents) {
    const MouseCase& c = GetParam();
    Script script;
    script.at(10);
    c.events(script);
    auto run = openScripted(std::move(script));
    run->screen.pause(60);
    EXPECT_EQ(run->screen.leftButtonDown(), c.down);
    EXPECT_EQ(run->screen.pointerX(), c.x);
    EXPECT_EQ(run->screen.pointerY(), c.y);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MouseModel,
    ::testing::Values(
        MouseCase{"MoveInsideIsRecorded", [](Script& s) { s.moveTo(120, 340); }, false, 120, 340},
        MouseCase{"CornersOfTheAreaAreInside", [](Script& s) { s.moveTo(0, 0).wait(5).moveTo(799, 599); }, false,
                  799, 599},
        MouseCase{"JustPastTheAreaIsOutside",
                  [](Script& s) { s.moveTo(30, 40).wait(5).moveTo(800, 300).wait(5).moveTo(300, 600); }, false, 30,
                  40},
        MouseCase{"PressHeld", [](Script& s) { s.moveTo(50, 60).wait(5).press(); }, true, 50, 60},
        MouseCase{"PressAndRelease", [](Script& s) { s.moveTo(50, 60).wait(5).click(30); }, false, 50, 60},
        MouseCase{"LeavingWhileHeldKeepsLastInsidePositionAndDown",
                  [](Script& s) { s.moveTo(100, 100).press().dragTo(300, 200, 50).wait(10).moveTo(900, 250).wait(10).moveTo(950, 700); },
                  true, 300, 200},
        MouseCase{"ReleaseOutsideDoesNotCount",
                  [](Script& s) { s.moveTo(100, 100).press().moveTo(300, 200).wait(10).moveTo(-20, 250).release(); },
                  true, 300, 200},
        MouseCase{"MovementInsideAfterReleasingOutsideBringsTheButtonUp",
                  [](Script& s) {
                      s.moveTo(100, 100).press().moveTo(300, 200).wait(10).moveTo(-20, 250).release().wait(10).moveTo(
                          5, 250);
                  },
                  false, 5, 250},
        MouseCase{"ComingBackStillHeld",
                  [](Script& s) { s.moveTo(100, 100).press().moveTo(810, 100).wait(10).moveTo(790, 110); }, true, 790,
                  110},
        MouseCase{"PressedOutsideAndMovedInWithTheButtonDown",
                  [](Script& s) { s.moveTo(-5, 100).press().wait(10).moveTo(10, 100); }, true, 10, 100},
        MouseCase{"PressOutsideIsIgnored", [](Script& s) { s.moveTo(10, 10).wait(5).moveTo(-1, 50).press(); }, false,
                  10, 10}),
    [](const ::testing::TestParamInfo<MouseCase>& info) { return info.param.name; });

// A polling loop follows a drag pass by pass: every position it reads is one the pointer
// really had, in order, ending where the drag ended.
TEST(MouseModel, DragIsFollowedByAPollingLoop) {
    Script script;
    script.at(200).moveTo(150, 450).press().dragTo(450, 300, 300).wait(20).release().at(900).close();
    auto run = openScripted(std::move(script));
    Screen& screen = run->screen;
    testing::waitForPress(screen);
    int passes = 0, lastX = screen.pointerX(), lastY = screen.pointerY();
    EXPECT_EQ(lastX, 150);
    EXPECT_EQ(lastY, 450);
    while (screen.leftButtonDown()) {
        const int x = screen.pointerX(), y = screen.pointerY();
        EXPECT_GE(x, lastX);
        EXPECT_LE(y, lastY);
        // On the line from (150, 450) to (450, 300), give or take the rounding of a step.
        EXPECT_NEAR(450 - (x - 150) / 2.0, y, 1.0);
        screen.drawLine(lastX, lastY, x, y, 5);
        lastX = x;
        lastY = y;
        ++passes;
    }
    EXPECT_EQ(lastX, 450);
    EXPECT_EQ(lastY, 300);
    EXPECT_GE(passes, 30);  // the drag moves every 10 ms for 300 ms
    EXPECT_THROW(testing::waitForPress(screen), WindowClosed);
    EXPECT_EQ(screen.surface().pixel(450, 300), (Rgb{255, 0, 0}));
}

} // namespace
} // namespace mojitan
