// MouseState as the programs see it through the Screen: only what happens inside the
// drawing area counts, a button held while leaving stays down, the button is also taken
// from the flags of every movement inside; a click shorter than one look is still seen.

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
    // As a waiting loop settles: a press and release that came together are seen one after
    // the other (ShortClicks below), the level the loop ends on is that of the last event.
    for (int look = 0; look < 3; ++look) run->screen.leftButtonDown();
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

// A click whose press and release come between two looks, in the loops the programs wait
// in. Each loop records what it saw at each look; the press is seen at its own position
// before the release is, and nothing after the click is lost.
struct ShortClickCase {
    std::string name;
    std::function<void(Script&)> events;  // at 100 ms, all at one instant
    std::function<std::vector<std::string>(Screen&)> loop;
    std::vector<std::string> kept, notKept;  // what the loop saw
};

void PrintTo(const ShortClickCase& c, std::ostream* os) { *os << c.name; }

std::string at(Screen& screen) {
    const int x = screen.pointerX();
    return std::to_string(x) + "," + std::to_string(screen.pointerY());
}

// `while (!leftButtonDown()) pause(1);`, then the position, then the release waited for.
std::vector<std::string> pressThenRelease(Screen& screen) {
    for (int i = 0; i < 100 && !screen.leftButtonDown(); ++i) screen.pause(1);
    std::vector<std::string> seen{"down " + at(screen)};
    int looks = 0;
    while (screen.leftButtonDown() && looks < 100) ++looks;
    seen.push_back((looks < 100 ? "up " : "still down ") + at(screen));
    return seen;
}

// The tracing's shape: the press waited for, the position read, a drag loop that draws.
std::vector<std::string> dragLoop(Screen& screen) {
    for (int i = 0; i < 100 && !screen.leftButtonDown(); ++i) screen.pause(1);
    std::vector<std::string> seen{"down " + at(screen)};
    for (int pass = 0; pass < 1000 && screen.leftButtonDown(); ++pass) {
        screen.drawEllipse(screen.pointerX(), screen.pointerY(), 5, 1, 1, Fill::FILLED, DrawOp::XOR);
        screen.drawEllipse(screen.pointerX(), screen.pointerY(), 5, 1, 1, Fill::FILLED, DrawOp::XOR);
    }
    seen.push_back("up " + at(screen));
    return seen;
}

class ShortClicks : public ::testing::TestWithParam<ShortClickCase> {};

TEST_P(ShortClicks, AreSeenInTheLoopsThatWaitForThem) {
    const ShortClickCase& c = GetParam();
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "kept" : "not kept");
        Script script;
        script.at(10).moveTo(20, 20).at(100);
        c.events(script);
        script.at(2000).close();
        auto run = openScripted(std::move(script));
        run->screen.setShortClicksKept(keep);
        std::vector<std::string> seen;
        try {
            seen = c.loop(run->screen);
        } catch (const WindowClosed&) {
            seen.push_back("closed");
        }
        EXPECT_EQ(seen, keep ? c.kept : c.notKept);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShortClicks,
    ::testing::Values(
        ShortClickCase{"AClickAtOnePoint", [](Script& s) { s.moveTo(300, 200).click(0); }, pressThenRelease,
                       {"down 300,200", "up 300,200"}, {"closed"}},
        ShortClickCase{"ADabIsPressedWhereItBeganAndReleasedWhereItEnded",
                       [](Script& s) { s.moveTo(300, 200).press().moveTo(340, 210).release(); }, dragLoop,
                       {"down 300,200", "up 340,210"}, {"closed"}},
        ShortClickCase{"MovementsAfterTheReleaseFollowIt",
                       [](Script& s) { s.moveTo(300, 200).click(0).moveTo(500, 400); }, pressThenRelease,
                       {"down 300,200", "up 500,400"}, {"closed"}},
        ShortClickCase{"OfTwoClicksTogetherTheFirstIsSeenWhereItWasMade",
                       [](Script& s) { s.moveTo(300, 200).click(0).moveTo(600, 100).click(0); }, pressThenRelease,
                       {"down 300,200", "up 600,100"}, {"closed"}},
        ShortClickCase{"AHeldPressIsSeenAsBefore",
                       [](Script& s) { s.moveTo(300, 200).press().wait(30).moveTo(310, 200).wait(30).release(); },
                       pressThenRelease, {"down 300,200", "up 310,200"}, {"down 300,200", "up 310,200"}}),
    [](const ::testing::TestParamInfo<ShortClickCase>& info) { return info.param.name; });

// A loop that reads only the pointer (waiting for it to leave a column) is not kept from the
// movements behind a click it never looks at the button for.
TEST(ShortClicks, APointerLoopStillSeesThePointerMove) {
    Script script;
    script.at(10).moveTo(300, 200).at(100).click(0).at(200).moveTo(320, 200).at(2000).close();
    auto run = openScripted(std::move(script));
    Screen& screen = run->screen;
    screen.pause(5);
    int x = screen.pointerX();
    ASSERT_EQ(x, 300);
    while (x == 300) x = screen.pointerX();
    EXPECT_EQ(x, 320);
    EXPECT_FALSE(screen.leftButtonDown()) << "the click was over before the loop left";
}

} // namespace
} // namespace mojitan
