// Tracing and judging on stroke data made by the test: the tolerances at their limits,
// backward strokes, the free path, the attempt marks, the flags, the vertical rule, an early
// release and the direction table.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include <cmath>

#include "shared/records/result_record.h"
#include "tests/pupil/tracing_run.h"

namespace mojitan::pupil::testing {
namespace {

struct LimitCase {
    const char* name;
    std::array<float, 4> stroke;  // start x, y, end x, y
    int pressX, pressY, releaseX, releaseY;
    bool passes;
};

class Limits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(Limits, APressOrReleaseIsJudgedBySumOfDistancesStrictlyBelowTheTolerance) {
    const LimitCase& c = GetParam();
    ProgramFolder folder(false);
    folder.strokeFile("試", strokeData({c.stroke}));
    PupilScript pupil;
    pupil.drag(c.pressX, c.pressY, c.releaseX, c.releaseY);
    // A clean trace after it, so a miss is repeated and the run always finishes.
    pupil.drag(std::lround(c.stroke[0]), std::lround(c.stroke[1]), std::lround(c.stroke[2]), std::lround(c.stroke[3]));
    pupil.after(100).close();
    TracingRun tracing(pupil, "試");
    ASSERT_TRUE(tracing.trace());
    EXPECT_EQ(tracing.run.state().repeatFlags[1], c.passes ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Tolerances, Limits,
    ::testing::Values(
        // Start: 67.9 passes, 68 fails (40 across and 28 down), 67 passes.
        LimitCase{"start_67_9", {300.1f, 200, 300.1f, 400}, 368, 200, 300, 400, true},
        LimitCase{"start_68", {300, 200, 300, 400}, 340, 228, 300, 400, false},
        LimitCase{"start_67", {300, 200, 300, 400}, 340, 227, 300, 400, true},
        // End: 59.9 passes, 60 fails, 59 passes.
        LimitCase{"end_59_9", {300, 200, 300.1f, 400}, 300, 200, 360, 400, true},
        LimitCase{"end_60", {300, 200, 320, 400}, 300, 200, 350, 430, false},
        LimitCase{"end_59", {300, 200, 320, 400}, 300, 200, 350, 429, true},
        // Backwards: fails unless start and end lie close; a stroke shorter than 60 passes.
        LimitCase{"backward_long", {250, 200, 450, 200}, 450, 200, 250, 200, false},
        LimitCase{"backward_short", {300, 200, 330, 210}, 330, 210, 300, 200, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Tracing, ThePathOfTheDragIsFree) {
    ProgramFolder folder(false);
    folder.strokeFile("試", strokeData({{250, 200, 450, 200}}));
    PupilScript pupil;
    pupil.script.at(pupil.t).moveTo(250, 200).press().wait(100).dragTo(790, 20, 100).dragTo(10, 590, 100).dragTo(
        450, 200, 100).release().wait(20).moveTo(451, 200);
    pupil.t = pupil.script.cursorMs() + 200;
    pupil.close();
    TracingRun tracing(pupil, "試");
    ASSERT_TRUE(tracing.trace());
    EXPECT_EQ(tracing.run.state().repeatFlags[1], 0);
}

TEST(Tracing, FiveMissesMarkColumnsOneToFourThenTheSuccessAtTheFifthAttemptShowsAStar) {
    ProgramFolder folder(false);
    folder.strokeFile("試", strokeData({{250, 200, 450, 200}, {250, 300, 450, 300}}));
    PupilScript pupil;
    for (int miss = 0; miss < 5; ++miss) pupil.drag(500, 420, 520, 440);
    pupil.drag(250, 200, 450, 200);
    const double afterFirstStroke = pupil.t;
    pupil.drag(250, 300, 450, 300).after(100).close();
    TracingRun tracing(pupil, "試");
    tracing.run.probe(afterFirstStroke - 50, "tracing-attempt-marks");
    ASSERT_TRUE(tracing.trace());
    const Surface& marks = tracing.run.picture("tracing-attempt-marks");
    const int row = triesRowY(1);
    // "×" in columns 1–4 (x = 70, 90, 110, 130); the fifth drawn again in column 4.
    for (int x : {70, 90, 110, 130}) EXPECT_GT(countReddish(marks, x + 1, row + 1, x + 16, row + 16), 5) << x;
    // "○" at x = 150, "＊" at 158 in colour 13; stroke 2 passed first time: "○" at 70.
    EXPECT_GT(countReddish(marks, 150, row + 1, 157, row + 16), 3);
    EXPECT_GT(countColour(marks, 166, row + 1, 175, row + 16, 13), 0);
    EXPECT_EQ(tracing.run.state().repeatFlags[1], 1);
}

TEST(Tracing, MistakeFlagsOfStrokesTwoAndNineAreRecordedAndThenCleared) {
    ProgramFolder folder(false);
    folder.addDrive('Q');
    std::vector<std::array<float, 4>> strokes;
    for (int s = 0; s < 10; ++s) strokes.push_back({250, 120.5f + 30 * s, 450, 120.5f + 30 * s});
    folder.strokeFile("試", strokeData(strokes));
    PupilScript pupil;
    for (int s = 1; s <= 10; ++s) {
        const int y = std::lround(strokes[s - 1][1]);
        if (s == 2) pupil.drag(250, y, 300, y);        // released short of the end
        if (s == 9) pupil.drag(450, y, 250, y);        // backwards
        pupil.drag(250, y, 450, y);
    }
    pupil.after(100).close();
    TracingRun tracing(pupil, "試", PupilMode::MANUAL_TEST);
    ASSERT_TRUE(tracing.trace());
    const std::string kanji = "試"_sj;
    EXPECT_EQ(folder.read(folder.path() / "drives/q/mjtn/1.dat"),
              std::string({char(0x40), char(0x80), char(0), kanji[0], kanji[1]}));
    for (int s = 1; s <= 25; ++s) EXPECT_EQ(tracing.run.state().strokeMistakeFlags[s], 0);
    EXPECT_EQ(tracing.run.state().repeatFlags[1], 1);
}

TEST(Tracing, AStartMissIsFlaggedAndShownAtOnceWhileTheButtonIsStillDown) {
    ProgramFolder folder(false);
    folder.strokeFile("試", strokeData({{250, 200, 450, 200}}));
    PupilScript pupil;
    pupil.script.at(pupil.t).moveTo(500, 420).press().wait(600).release();
    const double held = pupil.t + 300;
    pupil.t = pupil.script.cursorMs() + 200;
    pupil.drag(250, 200, 450, 200).after(100).close();
    TracingRun tracing(pupil, "試");
    int flagWhileHeld = -1;
    tracing.run.actAt(held, [&] { flagWhileHeld = tracing.run.state().strokeMistakeFlags[1]; });
    tracing.run.probe(held, "tracing-start-miss");
    ASSERT_TRUE(tracing.trace());
    EXPECT_EQ(flagWhileHeld, 1);
    EXPECT_GT(countReddish(tracing.run.picture("tracing-start-miss"), 201, 51, 509, 79), 8000) << "ちがうよ！ bar";
}

// A stroke traced straight along its start's column and let go there is judged at the
// release, where it was made: nothing waits for the pointer to move again (a lifted finger
// never does). Its arrow is its vertical movement.
TEST(Tracing, AReleaseOnTheStartColumnIsJudgedAtOnceWhereItIsMade) {
    struct Case {
        const char* name;
        int releaseY;
        bool passes;
        int arrow;  // directionCode after the release
    };
    for (const Case& c : {Case{"down to the end", 350, true, 7}, Case{"down, let go short", 250, false, 7},
                          Case{"up from a start below its end", 100, false, 3}}) {
        SCOPED_TRACE(c.name);
        ProgramFolder folder(false);
        folder.strokeFile("試", strokeData({{300, 150, 300, 350}}));
        PupilScript pupil;
        pupil.script.at(pupil.t).moveTo(300, 150).press().wait(100).dragTo(300, c.releaseY, 100).release();
        const double released = pupil.script.cursorMs();
        pupil.t = released + 2000;  // nothing else until long after
        if (!c.passes) pupil.drag(301, 150, 301, 350);
        pupil.after(100).close();
        TracingRun tracing(pupil, "試");
        int attemptSoonAfter = 0, arrowSoonAfter = -1;
        tracing.run.actAt(released + 50, [&] {
            attemptSoonAfter = tracing.run.state().attemptCount;
            arrowSoonAfter = tracing.run.state().directionCode;
        });
        ASSERT_TRUE(tracing.trace());
        EXPECT_EQ(c.passes ? tracing.run.state().directionCode : arrowSoonAfter, c.arrow);
        if (c.passes) {
            EXPECT_LT(tracing.finishedAt, released + 50) << "judged at the release";
            EXPECT_EQ(tracing.run.state().repeatFlags[1], 0);
        } else {
            EXPECT_EQ(attemptSoonAfter, 2) << "the miss is shown at the release";
            EXPECT_EQ(tracing.run.state().repeatFlags[1], 1);
        }
    }
}

// A first segment straight down has no slope: the pointer, read once, stands in for it, and
// where that too lies on the start's column its vertical place gives the arrow. The first
// press is taken at once.
TEST(Tracing, AVerticalFirstSegmentSeedsTheArrowFromThePointerWithoutWaiting) {
    struct Case {
        int pointerX, pointerY;
        int seeded;
    };
    for (const Case& c : {Case{300, 400, 7}, Case{300, 100, 3}, Case{320, 140, 2}, Case{280, 150, 5}}) {
        SCOPED_TRACE(std::to_string(c.pointerX) + "," + std::to_string(c.pointerY));
        ProgramFolder folder(false);
        folder.strokeFile("試", strokeData({{300, 150, 300, 350}}));
        PupilScript pupil;
        pupil.script.at(0).moveTo(c.pointerX, c.pointerY);
        const double first = pupil.t;
        pupil.drag(300, 150, 300, 350, 100).after(100).close();
        TracingRun tracing(pupil, "試");
        int seeded = -1;
        tracing.run.actAt(first - 10, [&] { seeded = tracing.run.state().directionCode; });
        ASSERT_TRUE(tracing.trace());
        EXPECT_EQ(seeded, c.seeded);
        EXPECT_LT(tracing.finishedAt, first + 1000) << "the first drag is judged";
        EXPECT_EQ(tracing.run.state().repeatFlags[1], 0);
    }
}

// On a touchscreen the contact that lands on the asked stroke's start writes; a hand resting
// elsewhere does not, nor do fingers while the pen is down; a stroke begun away from the start
// is a miss where it began.
TEST(Tracing, OnATouchscreenTheFingerOnTheStartWritesWhateverElseLiesOnTheScreen) {
    struct Case {
        const char* name;
        std::function<void(Script&)> hand;  // from 100 ms on; stroke 1 runs from (300, 150) to (300, 350)
        bool missed;  // stroke 1 marked wrong
    };
    const Case cases[] = {
        {"a palm down first, then the finger",
         [](Script& s) {
             s.touchDown(1, 480, 420).wait(400).touchDown(2, 300, 150).touchDragTo(2, 300, 350, 300).touchUp(2);
             s.wait(300).touchUp(1);
         },
         false},
        {"a palm resting below the writing area, then the pen",
         [](Script& s) {
             s.touchDown(1, 420, 520).wait(400).moveTo(300, 150).press().dragTo(300, 350, 300).release();
             s.wait(300).touchUp(1);
         },
         false},
        {"a second finger landing mid-stroke",
         [](Script& s) {
             s.touchDown(1, 300, 150).touchDragTo(1, 300, 250, 150).touchDown(2, 450, 300);
             s.touchDragTo(1, 300, 350, 150).touchUp(2).touchUp(1);
         },
         false},
        {"a stroke begun away from the start, then traced right",
         [](Script& s) {
             s.touchDown(1, 420, 150).touchDragTo(1, 420, 350, 300).touchUp(1).wait(400);
             s.touchDown(2, 300, 150).touchDragTo(2, 300, 350, 300).touchUp(2);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder folder(false);
        folder.strokeFile("試", strokeData({{300, 150, 300, 350}, {250, 250, 350, 250}}));
        PupilScript pupil;
        pupil.script.at(pupil.t);
        c.hand(pupil.script);
        const double traced = pupil.script.cursorMs();
        pupil.t = traced + 300;
        pupil.script.at(pupil.t).touchDown(9, 250, 250).touchDragTo(9, 350, 250, 200).touchUp(9);
        pupil.t = pupil.script.cursorMs() + 100;
        pupil.close();
        TracingRun tracing(pupil, "試");
        int flagged = -1, asked = 0;
        tracing.run.actAt(traced + 100, [&] {
            flagged = tracing.run.state().strokeMistakeFlags[1];
            asked = tracing.run.state().attemptCount == 1 && tracing.run.state().x0 == 250 ? 2 : 1;
        });
        ASSERT_TRUE(tracing.trace());
        EXPECT_EQ(asked, 2) << "stroke 1 done, stroke 2 asked";
        EXPECT_GT(tracing.finishedAt, 0) << "both strokes traced";
        EXPECT_EQ(flagged, c.missed ? 1 : 0) << "stroke 1";
        EXPECT_EQ(tracing.run.state().repeatFlags[1], c.missed ? 1 : 0);
    }
}

// trail = on: the line drawn stays while the pointer is down, by mouse or finger, and goes at
// the judging: a good stroke is then painted, a miss shows its mark on the picture as it was.
// Off, a drag leaves nothing in the writing area.
TEST(Tracing, WithTheTrailOnTheLineDrawnStaysUntilTheStrokeIsJudged) {
    struct Case {
        const char* name;
        bool trail, finger;
        int releaseY;  // stroke 1 runs from (300, 150) to (300, 350)
    };
    const Case cases[] = {
        {"trail, mouse, good", true, false, 350}, {"trail, finger, good", true, true, 350},
        {"trail, mouse, released short", true, false, 250}, {"no trail", false, false, 350},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder folder(false);
        folder.strokeFile("試", strokeData({{300, 150, 300, 350}, {250, 250, 350, 250}}));
        PupilScript pupil;
        Script& s = pupil.script;
        s.at(pupil.t);
        if (c.finger)
            s.touchDown(1, 300, 150).wait(50).touchDragTo(1, 300, c.releaseY, 400);
        else
            s.moveTo(300, 150).press().wait(50).dragTo(300, c.releaseY, 400);
        const double held = s.cursorMs();
        s.wait(100);
        if (c.finger)
            s.touchUp(1);
        else
            s.release();
        const double judged = s.cursorMs() + 100;
        pupil.t = judged + 200;
        if (c.releaseY != 350) pupil.drag(300, 150, 300, 350);
        pupil.drag(250, 250, 350, 250).after(100).close();
        TracingRun tracing(pupil, "試");
        tracing.trail = c.trail;
        tracing.run.probe(held, "trail-" + std::string(c.name) + "-held");
        tracing.run.probe(judged, "trail-" + std::string(c.name) + "-judged");
        ASSERT_TRUE(tracing.trace());
        const Surface& whileHeld = tracing.run.picture("trail-" + std::string(c.name) + "-held");
        const Surface& afterwards = tracing.run.picture("trail-" + std::string(c.name) + "-judged");
        const int lineLength = c.releaseY - 150;
        // The line along x = 300, 7 pixels wide, all the way to where the pointer is.
        if (c.trail) {
            EXPECT_GT(countColour(whileHeld, 296, 150, 304, c.releaseY, 3), 6 * lineLength);
            EXPECT_GT(countColour(whileHeld, 296, c.releaseY - 5, 304, c.releaseY, 3), 15) << "up to the pointer";
        }
        EXPECT_EQ(countColour(whileHeld, 199, 99, 570, 463, 3), c.trail ? countColour(whileHeld, 290, 140, 310, c.releaseY + 5, 3) : 0)
            << "nothing but the line";
        EXPECT_EQ(countColour(afterwards, 199, 99, 570, 463, 3), 0) << "the line gone once judged";
        if (c.releaseY == 350)
            EXPECT_GT(countColour(afterwards, 292, 150, 308, 350, 0), 15 * 200) << "the stroke painted";
        else
            EXPECT_EQ(countColour(afterwards, 199, 99, 570, 463, 0), 0) << "nothing painted after the miss";
        EXPECT_EQ(tracing.run.state().repeatFlags[1], c.releaseY == 350 ? 0 : 1);
    }
}

// A dab: press, movement and release reach the program in one batch of input. The press is
// judged where it was made and the release where it was let go, as for a slow stroke; a
// release at the press point fails the end test like a slow one would.
TEST(Tracing, ADabIsJudgedAtItsPressAndItsReleaseAsASlowStrokeIs) {
    struct Case {
        const char* name;
        int releaseX;
        bool passes;
    };
    for (const Case& c : {Case{"along the stroke", 450, true}, Case{"let go where pressed", 251, false}}) {
        SCOPED_TRACE(c.name);
        ProgramFolder folder(false);
        folder.strokeFile("試", strokeData({{250.5f, 200.5f, 450.5f, 200.5f}}));
        PupilScript pupil;
        pupil.script.at(pupil.t).moveTo(250, 200).press().moveTo(c.releaseX, 200).release();
        pupil.script.wait(100).moveTo(c.releaseX + 1, 210);
        pupil.t = pupil.script.cursorMs() + 300;
        if (!c.passes) pupil.drag(250, 200, 450, 200);  // the stroke again, held as usual
        pupil.after(100).close();
        TracingRun tracing(pupil, "試");
        ASSERT_TRUE(tracing.trace());
        EXPECT_EQ(tracing.run.state().repeatFlags[1], c.passes ? 0 : 1);
        EXPECT_EQ(tracing.run.state().attemptCount, c.passes ? 1 : 2);
    }
}

TEST(Tracing, APressReleasedBeforeTheDragLoopLetsTheNextDragBeJudgedByItsReleaseOnly) {
    ProgramFolder folder(false);
    folder.strokeFile("試", strokeData({{250.5f, 200.5f, 450.5f, 200.5f}}));
    // The start test has passed and the pupil has let go: the drag begins with the next
    // press, wherever it is, and only its release is judged.
    PupilScript pupil;
    pupil.drag(600, 500, 450, 200).after(100).close();
    PupilRun run(pupil, QUICK);
    bool passed = false;
    ASSERT_TRUE(run.runRoutine([&](Pupil& program) {
        loadKanjiStrokes(program.state.strokes, "試"_sj);
        closeAllFiles();
        program.state.x0 = 250.5f;
        program.state.y0 = 200.5f;
        trackDrag(program, 1);
        passed = checkEnd(program, 1);
    }));
    EXPECT_TRUE(passed);
    EXPECT_EQ(run.state().px, 450);
    EXPECT_EQ(run.state().py, 200);
}

struct DirectionCase {
    float x, y;  // target, from the start (300, 300)
    int code;    // 0: no rule matches
};

TEST(ClassifyDirection, EveryRowOfTheTableAndTheTargetsWhereNoRuleMatches) {
    const DirectionCase cases[] = {
        {310, 280, 3}, {301, 100, 3},               // up: m ≥ 2
        {310, 320, 7}, {301, 500, 7},               // down: m ≤ −2
        {310, 295, 2}, {310, 281, 2},               // up-right: 0.5 ≤ m < 2
        {290, 305, 6}, {290, 319, 6}, {299, 500, 6},  // down-left: m ≥ 0.5, steep included
        {310, 300, 1}, {310, 305, 1}, {310, 295.5f, 1},  // right: −0.5 ≤ m < 0.5
        {290, 300, 5}, {290, 296, 5}, {290, 304, 5},  // left: −0.5 < m < 0.5
        {310, 306, 8}, {310, 319, 8},               // down-right: −2 < m < −0.5
        {290, 294, 4}, {290, 281, 4},               // up-left: −2 < m < −0.5
        {290, 295, 0}, {290, 280, 0}, {299, 100, 0},  // left at m = −0.5, m = −2 and steeper up
        {300, 100, 3}, {300, 299.5f, 3},              // the start's column: upward
        {300, 500, 7}, {300, 300.5f, 7},              // and downward
        {300, 300, 0},                                // the start point itself
    };
    for (const DirectionCase& c : cases) {
        const auto code = directionFor(300, 300, c.x, c.y);
        EXPECT_EQ(code.value_or(0), c.code) << c.x << ", " << c.y;
    }
}

} // namespace
} // namespace mojitan::pupil::testing
