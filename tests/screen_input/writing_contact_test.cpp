// Which contact of a touchscreen is the pointer: fingers, a resting hand, a pen (a pointer
// like the mouse) and the mouse together, as a polling program sees them, with and without
// the stroke start that the tracing awaits.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/screen_input/scripted_fixture.h"

namespace mojitan {
namespace {

using testing::openScripted;

// Plays scripted finger, pen and mouse events to a Screen and compares the presses and releases a
// polling loop reads from it with an expected list. A case appends its events to a Script, the
// fixture opens a run on it, and the writing target is set, if the case wants one, before the
// first poll. The polling then goes on until the scripted close throws WindowClosed. Positions
// become "x,y" text, so an expected entry reads "down 252,155". The last test changes the target
// in the middle of a run, so it polls once by hand before the loop.
std::string at(const Screen& screen) {
    return std::to_string(screen.mouseState().x()) + "," + std::to_string(screen.mouseState().y());
}

// Every press and release the button level shows, with the pointer where it was then, as a
// program that polls and follows the drag sees them, until the window closes.
std::vector<std::string> pressesSeen(Screen& screen) {
    std::vector<std::string> seen;
    // Starts as up, so a button already held at the first poll is still listed as a press.
    bool down = false;
    try {
        for (;;) {
            // Read once per pass: the comparison, the word in the list and the remembered state
            // must all come from the same reading.
            const bool now = screen.leftButtonDown();
            if (now != down) seen.push_back((now ? "down " : "up ") + at(screen));
            down = now;
            if (now)
                screen.pointerX();
            else
                screen.pause(1);
        }
    } catch (const WindowClosed&) {
    }
    // Entries gathered before the close survive the exception; a press still held then leaves the
    // list ending in a "down".
    return seen;
}

// The tracing awaits a stroke starting at (250, 150), in the pupil's writing area.
const WritingTarget STROKE_AT_250_150{199, 99, 570, 463, 250, 150, 68};

struct ContactCase {
    const char* name;
    // When false no target is set at all, so the contacts are judged as on any other screen.
    bool tracing;  // the target set
    std::function<void(Script&)> events;  // from 100 ms on
    // In order of time; empty means that no contact may show as a press.
    std::vector<std::string> seen;
};

class Contacts : public ::testing::TestWithParam<ContactCase> {};

TEST_P(Contacts, AreThePointerAsTheRuleSays) {
    const ContactCase& c = GetParam();
    Script script;
    // The pointer is parked at (20, 20), which no case expects, so a press reported before the
    // pointer reached its contact fails the comparison.
    script.at(10).moveTo(20, 20).at(100);
    c.events(script);
    // The close has to come last: it is the only thing that ends the loop in pressesSeen.
    script.wait(3000).close();
    auto run = openScripted(std::move(script));
    if (c.tracing) run->screen.setWritingTarget(STROKE_AT_250_150);
    EXPECT_EQ(pressesSeen(run->screen), c.seen);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Contacts,
    ::testing::Values(
        ContactCase{"OnAnyScreenTheFirstFingerIsThePointerAndASecondIsIgnored", false,
                    [](Script& s) {
                        s.touchDown(1, 300, 200).touchDragTo(1, 350, 200, 100).touchDown(2, 600, 500);
                        // The first finger's lift ends the press at (400, 200); the second is
                        // still down then and must not take over, nor its lift add an entry.
                        s.touchDragTo(2, 650, 500, 100).touchDragTo(1, 400, 200, 100).touchUp(1).wait(100).touchUp(2);
                    },
                    {"down 300,200", "up 400,200"}},
        ContactCase{"ATapOnAnyScreenIsAClickWhereItLands", false,
                    [](Script& s) { s.touchDown(1, 640, 178).wait(30).touchUp(1); }, {"down 640,178", "up 640,178"}},
        ContactCase{"APalmInTheWritingAreaFirstThenTheFingerOnTheStartWrites", true,
                    [](Script& s) {
                        // The finger lands 2 right of and 5 below the awaited start and still
                        // counts; the press is expected where it landed, not at (250, 150).
                        s.touchDown(1, 480, 400).wait(300).touchDown(2, 252, 155).touchDragTo(2, 250, 400, 200);
                        s.touchUp(2).wait(500).touchUp(1);
                    },
                    {"down 252,155", "up 250,400"}},
        ContactCase{"APalmOutsideTheWritingAreaFirstThenTheFingerWrites", true,
                    [](Script& s) {
                        s.touchDown(1, 650, 560).wait(300).touchDown(2, 250, 150).touchDragTo(2, 250, 400, 200);
                        // The palm leaves while the finger is still down, yet one press with one
                        // release is expected.
                        s.touchUp(1).wait(100).touchUp(2);
                    },
                    {"down 250,150", "up 250,400"}},
        ContactCase{"AHandLaidDownAndLiftedWithoutMovingIsForgotten", true,
                    [](Script& s) {
                        // Both contacts rest for 1500 before lifting, against 60 in the tap case
                        // below that does count as a press.
                        s.touchDown(1, 480, 400).touchDown(2, 650, 560).wait(1500).touchUp(1).touchUp(2);
                    },
                    {}},
        ContactCase{"AHandSlidingBelowTheWritingAreaIsForgotten", true,
                    [](Script& s) { s.touchDown(1, 300, 520).touchDragTo(1, 450, 540, 1000).touchUp(1); }, {}},
        ContactCase{"ATapAwayFromTheStartIsAPressThere", true,
                    [](Script& s) { s.touchDown(1, 700, 550).wait(60).touchUp(1); }, {"down 700,550", "up 700,550"}},
        ContactCase{"AStrokeBegunAwayFromTheStartIsAPressWhereItBegan", true,
                    [](Script& s) { s.touchDown(1, 450, 150).touchDragTo(1, 450, 400, 800).touchUp(1); },
                    {"down 450,150", "up 450,150"}},
        ContactCase{"WhileThePenIsDownTouchesAreIgnored", true,
                    [](Script& s) {
                        s.moveTo(250, 150).press().touchDown(1, 260, 160).dragTo(250, 400, 200).touchUp(1);
                        // Once the pen is released, a new touch is an ordinary tap again.
                        s.wait(50).release().wait(100).touchDown(2, 500, 300).wait(50).touchUp(2);
                    },
                    {"down 250,150", "up 250,400", "down 500,300", "up 500,300"}},
        ContactCase{"AHandRestingBeforeThePenIsIgnoredOnceThePenIsDown", true,
                    [](Script& s) {
                        s.touchDown(1, 480, 400).wait(100).moveTo(250, 150).press().wait(50).touchUp(1);
                        s.dragTo(250, 400, 200).release();
                    },
                    {"down 250,150", "up 250,400"}},
        ContactCase{"AHoveringPenDoesNotEndAFingersStroke", true,
                    [](Script& s) {
                        // The pointer moves to (600, 100) with no button pressed; the release is
                        // still expected at the finger's last place, (250, 400).
                        s.touchDown(1, 250, 150).touchDragTo(1, 250, 250, 100).moveTo(600, 100);
                        s.touchDragTo(1, 250, 400, 100).touchUp(1);
                    },
                    {"down 250,150", "up 250,400"}},
        ContactCase{"AFingerLiftedOffThePictureStillLetsGo", false,
                    [](Script& s) {
                        // x = 805 is off the picture, so the release is expected at 790, the last
                        // place on it.
                        s.touchDown(1, 700, 300).touchDragTo(1, 790, 300, 90).touchMove(1, 805, 300).touchUp(1);
                        s.wait(100).touchDown(2, 400, 300).wait(30).touchUp(2);
                    },
                    {"down 700,300", "up 790,300", "down 400,300", "up 400,300"}},
        ContactCase{"AFingerLandingOffThePictureIsIgnored", false,
                    [](Script& s) { s.touchDown(1, 820, 300).wait(30).touchUp(1); }, {}}),
    [](const ::testing::TestParamInfo<ContactCase>& info) { return info.param.name; });

// Leaving the tracing forgets a waiting hand: lifted afterwards it is no tap on the next
// screen.
TEST(Contacts, AHandWaitingWhenTheTracingEndsIsNoTapAfterIt) {
    Script script;
    script.at(100).touchDown(1, 480, 400).at(300).touchUp(1).at(1000).close();
    auto run = openScripted(std::move(script));
    run->screen.setWritingTarget(STROKE_AT_250_150);
    run->screen.pause(20);
    EXPECT_FALSE(run->screen.leftButtonDown()) << "the hand waits";
    // The hand landed under the tracing rule and its lift at 300 is left for the polling below,
    // which runs on to the close at 1000.
    run->screen.setWritingTarget(std::nullopt);
    EXPECT_EQ(pressesSeen(run->screen), std::vector<std::string>{});
}

} // namespace
} // namespace mojitan
