// Whole runs of the pupil program: AutoPractice through a category, ManualTest recording
// two kanji, the menu button while 読み waits, the window closed while tracing; and the
// same runs show the same pictures whether the waits poll or sleep until input comes.

#include <gtest/gtest.h>

#include "shared/records/result_record.h"
#include "tests/pupil/pupil_session.h"
#include "tests/support/frame_sequences.h"

namespace mojitan::pupil::testing {
namespace {

const std::vector<std::string> THREE = {"一", "右", "雨"};

// Text pixels of the mastery line "マスターしました" (220, 400, 2 × 2, colour 5).
int masteryInk(const Surface& picture) { return countColour(picture, 220, 400, 220 + 8 * 36, 436, 5); }
// The "一通り終わりました。" line (210, 120, 2 × 2, colour 5).
int firstPassInk(const Surface& picture) { return countColour(picture, 210, 120, 210 + 10 * 36, 156, 5); }

struct AutoPracticeClean {
    ProgramFolder folder;
    PupilScript pupil;
    double lastRelease = 0;

    AutoPracticeClean() {
        folder.oneCategory("三字", THREE);
        pupil.skipOpening().chooseAutoPractice().chooseCategory(1);
        for (const auto& kanji : THREE) {
            pupil.clickRead();
            pupil.traceAll(strokesOf(kanji));
            lastRelease = pupil.t;
            pupil.after(1500);
        }
        // The last kanji: 1 s of praise, then 0.1 + 1.5 + 0.5 + 0.5 s before the mastery texts.
        praiseEnds = lastRelease - 200 + 1000;
        pupil.t = praiseEnds + 2600 + 2500;
        pupil.close();
    }
    double praiseEnds = 0;
};

TEST(AutoPractice, ACategoryTracedWithoutAMissEndsInMasteryAfterTwoEmptyRepetitionPasses) {
    AutoPracticeClean session;
    const double praiseEnds = session.praiseEnds;
    PupilRun run(session.pupil, ScriptedOptions{.stepMicros = 1});
    run.probe(praiseEnds + 900, "auto-first-pass-end")
        .probe(praiseEnds + 2550, "auto-before-mastery")
        .probe(praiseEnds + 2700, "auto-mastery")
        .probe(praiseEnds + 4700, "auto-category-again");
    ASSERT_EQ(run.run(), Ending::WINDOW_CLOSED);

    EXPECT_GT(firstPassInk(run.picture("auto-first-pass-end")), 200);
    EXPECT_EQ(masteryInk(run.picture("auto-before-mastery")), 0);
    EXPECT_EQ(firstPassInk(run.picture("auto-before-mastery")), 0) << "the writing area is redrawn";
    EXPECT_GT(masteryInk(run.picture("auto-mastery")), 200);
    // Back on the category screen: the grid's colour 3 fills it.
    EXPECT_GT(countColour(run.picture("auto-category-again"), 101, 151, 399, 199, 3), 10000);
    // Nothing recorded in AutoPractice; every flag cleared.
    EXPECT_TRUE(fs::is_empty(session.folder.path() / "drives"));
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(run.state().repeatFlags[k], 0);
}

struct AutoPracticeOneMiss {
    ProgramFolder folder;
    PupilScript pupil;
    double afterMiss = 0, redoRead = 0, masteryAt = 0;

    AutoPracticeOneMiss() {
        folder.oneCategory("三字", THREE);
        pupil.skipOpening().chooseAutoPractice().chooseCategory(1);
        const KanjiStrokes one = strokesOf("一"), right = strokesOf("右"), rain = strokesOf("雨");
        pupil.clickRead().traceAll(one).after(1500);
        // 右: stroke 1 pressed where stroke 2 starts, then traced properly.
        pupil.clickRead();
        const StrokePoint wrong = right.point(2, 1);
        pupil.drag(rounded(wrong.x), rounded(wrong.y), rounded(wrong.x) + 5, rounded(wrong.y) + 100);
        afterMiss = pupil.t;
        pupil.traceAll(right).after(1500);
        pupil.clickRead().traceAll(rain).after(1500);
        // End of the first pass: 0.1 + 1.5 s; then the redo of 右 (index 2).
        pupil.after(1700);
        redoRead = pupil.t;
        pupil.clickRead().traceAll(right).after(1500);
        // The second repetition pass is empty: 0.5 + 0.5 s, then mastery.
        masteryAt = pupil.t + 1000;
        pupil.t = masteryAt + 1000;
        pupil.close();
    }
};

TEST(AutoPractice, AWrongStrokeInTheFirstPassIsRedoneOnceThenMastery) {
    AutoPracticeOneMiss session;
    const double afterMiss = session.afterMiss, redoRead = session.redoRead, masteryAt = session.masteryAt;
    PupilRun run(session.pupil, ScriptedOptions{.stepMicros = 1});
    run.probe(afterMiss - 50, "auto-miss").probe(redoRead - 100, "auto-redo").probe(masteryAt + 500, "auto-mastery-after-redo");
    ASSERT_EQ(run.run(), Ending::WINDOW_CLOSED);

    const Surface& miss = run.picture("auto-miss");
    // "×" in column 1 of stroke 1's row, the message bar red (colour 5).
    EXPECT_GT(countReddish(miss, 71, 84, 87, 100), 5);
    EXPECT_GT(countColour(miss, 201, 51, 509, 79, 5), 8000);
    // The redo shows 右 again with its 読み button.
    const Surface& redo = run.picture("auto-redo");
    EXPECT_GT(countColour(redo, 521, 51, 569, 79, 5), 500);
    EXPECT_GT(masteryInk(run.picture("auto-mastery-after-redo")), 200);
}

TEST(AutoPractice, AKanjiWithAWrongStrokeIsRedoneInEveryPassUntilItIsTracedCleanly) {
    ProgramFolder folder;
    folder.oneCategory("一字", {"一"});
    const KanjiStrokes one = strokesOf("一");
    const StrokePoint a = one.point(1, 1);
    PupilScript pupil;
    pupil.skipOpening().chooseAutoPractice().chooseCategory(1);
    // First pass and the first redo: released short of the end once, then traced.
    pupil.clickRead().drag(rounded(a.x), rounded(a.y), rounded(a.x) + 70, rounded(a.y)).traceAll(one).after(1500);
    pupil.after(1700);
    pupil.clickRead().drag(rounded(a.x), rounded(a.y), rounded(a.x) + 70, rounded(a.y)).traceAll(one).after(1500);
    pupil.after(500);
    // The second redo is clean: the next pass is empty and mastery follows.
    const double secondRedo = pupil.t;
    pupil.clickRead().traceAll(one).after(1500);
    const double masteryAt = pupil.t + 500;
    pupil.t = masteryAt + 1000;
    pupil.close();
    PupilRun run(pupil, ScriptedOptions{.stepMicros = 1});
    run.probe(secondRedo - 100, "auto-second-redo").probe(masteryAt + 500, "auto-mastery-after-two-redos");
    ASSERT_EQ(run.run(), Ending::WINDOW_CLOSED);
    EXPECT_GT(countColour(run.picture("auto-second-redo"), 521, 51, 569, 79, 5), 500) << "読み waits a third time";
    EXPECT_GT(masteryInk(run.picture("auto-mastery-after-two-redos")), 200);
}

TEST(MenuButton, ItsLabelIsTypedAtTheOpeningsPaceUnlessAPressSkippedTheTyping) {
    for (const bool skipped : {false, true}) {
        ProgramFolder folder;
        folder.oneCategory("三字", THREE);
        PupilScript pupil;
        if (skipped) pupil.skipOpening();
        else pupil.after(7500);  // the opening typed to its end, no press while it was armed
        pupil.chooseAutoPractice().chooseCategory(1);
        const double mainShown = pupil.t - 300 + 20;
        pupil.after(600).close();
        PupilRun run(pupil, ScriptedOptions{.stepMicros = 1});
        // "メ", "ニ", "ュ", "-" each followed by 90 ms, then the 読み button.
        run.probe(mainShown + 200, "label-typing").probe(mainShown + 450, "label-typed");
        ASSERT_EQ(run.run(), Ending::WINDOW_CLOSED);
        EXPECT_EQ(countColour(run.picture("label-typing"), 521, 51, 569, 79, 5) > 500, skipped);
        EXPECT_GT(countColour(run.picture("label-typed"), 521, 51, 569, 79, 5), 500);
    }
}

TEST(ReadButton, PressesOnItsBorderAreIgnored) {
    ProgramFolder folder;
    folder.oneCategory("三字", THREE);
    PupilScript pupil;
    pupil.skipOpening().chooseAutoPractice().chooseCategory(1);
    pupil.clickAt(520, 65).clickAt(570, 65).clickAt(545, 50).clickAt(545, 80);
    const double stillWaiting = pupil.t;
    pupil.clickRead().after(200).close();
    PupilRun run(pupil, ScriptedOptions{.stepMicros = 1});
    run.probe(stillWaiting - 50, "read-waiting").probe(pupil.t - 100, "read-taken");
    ASSERT_EQ(run.run(), Ending::WINDOW_CLOSED);
    EXPECT_GT(countColour(run.picture("read-waiting"), 521, 51, 569, 79, 5), 500);
    EXPECT_EQ(countColour(run.picture("read-taken"), 521, 51, 569, 79, 5), 0) << "erased once taken";
}

struct ManualTestTwoKanji {
    ProgramFolder folder;
    PupilScript pupil;
    double praised = 0, afterSecond = 0;

    explicit ManualTestTwoKanji(double clickHold = 50) {
        pupil.clickHold = clickHold;
        folder.oneCategory("三字", THREE);
        folder.addDrive('Q');
        pupil.skipOpening().chooseManualTest().chooseDrive('Q').choosePc(10).chooseCategory(1);
        const KanjiStrokes one = strokesOf("一"), right = strokesOf("右");
        pupil.pickKanji(1).clickRead().traceAll(one);
        praised = pupil.t;
        pupil.after(1500);
        // 右: stroke 3 released far from its end once.
        pupil.pickKanji(2).clickRead().traceStroke(right, 1).traceStroke(right, 2);
        const StrokePoint start3 = right.point(3, 1);
        pupil.drag(rounded(start3.x), rounded(start3.y), rounded(start3.x) + 150, rounded(start3.y));
        pupil.traceAll(right, 3).after(1500);
        afterSecond = pupil.t;
        pupil.after(500).close();
    }
};

TEST(ManualTest, TwoKanjiInARowLeaveOnlyTheSecondInThePcFile) {
    ManualTestTwoKanji session;
    const ProgramFolder& folder = session.folder;
    const double praised = session.praised, afterSecond = session.afterSecond;
    PupilRun run(session.pupil, ScriptedOptions{.stepMicros = 1});
    run.probe(afterSecond - 100, "manual-after-two").probe(praised + 300, "manual-praise");
    ASSERT_EQ(run.run(), Ending::WINDOW_CLOSED);
    // The praise: "よくできました" (220, 400, 2 × 2) and the big "○" in colour 5, the stroke
    // count " 1画" at (185, 99) 3 × 3 in colour 3.
    const Surface& praise = run.picture("manual-praise");
    EXPECT_GT(countReddish(praise, 220, 400, 220 + 7 * 36, 436), 300);
    EXPECT_GT(countReddish(praise, 250, 130, 520, 400), 3000);
    EXPECT_GT(countColour(praise, 185, 99, 185 + 4 * 27, 99 + 54, 3), 100);

    const fs::path file = folder.path() / "drives" / "q" / "mjtn" / "10.dat";
    ASSERT_TRUE(fs::exists(file));
    const std::string bytes = folder.read(file);
    const std::string kanji = "右"_sj;
    // Stroke 3 of 1–8: bit 7 − 2.
    EXPECT_EQ(bytes, std::string({char(0x20), char(0), char(0), kanji[0], kanji[1]}));
    EXPECT_EQ(run.state().pcNumber, "10");
    EXPECT_EQ(run.state().driveLetter, "Q");
}

// 右 tested on a touchscreen: a palm laid on the writing area before stroke 1 and lifted after
// stroke 2, every stroke traced by a finger along its points; withMiss: stroke 3 by way of a
// finger landing away from its start first (a miss, where it landed, as a tap: a press and its
// release at once).
struct ManualTestByFingerWithAPalm {
    ProgramFolder folder;
    PupilScript pupil;

    explicit ManualTestByFingerWithAPalm(bool withMiss = false) {
        folder.oneCategory("三字", THREE);
        folder.addDrive('Q');
        pupil.skipOpening().chooseManualTest().chooseDrive('Q').choosePc(4).chooseCategory(1);
        const KanjiStrokes right = strokesOf("右");
        pupil.pickKanji(2).clickRead();
        pupil.script.at(pupil.t).touchDown(7, 540, 440);
        pupil.after(300).fingerAlong(right, 1).fingerAlong(right, 2);
        pupil.script.at(pupil.t).touchUp(7);
        if (withMiss) {
            const StrokePoint start3 = right.point(3, 1);
            pupil.script.at(pupil.t + 100).touchDown(1, rounded(start3.x) + 120, rounded(start3.y)).touchDragTo(
                1, rounded(start3.x) + 120, rounded(start3.y) + 150, 300).touchUp(1);
            pupil.t = pupil.script.cursorMs() + 300;
        }
        for (int s = 3; s <= right.strokeCount; ++s) pupil.fingerAlong(right, s);
        pupil.after(1500).after(500).close();
    }
};

TEST(ManualTest, ByFingerWithAPalmRestingOnlyTheStrokeBegunAwayFromItsStartIsRecordedWrong) {
    for (const bool withMiss : {false, true}) {
        SCOPED_TRACE(withMiss ? "with the miss" : "without it");
        ManualTestByFingerWithAPalm session(withMiss);
        PupilRun run(session.pupil, ScriptedOptions{.stepMicros = 1});
        ASSERT_EQ(run.run(), Ending::WINDOW_CLOSED);
        const fs::path file = session.folder.path() / "drives" / "q" / "mjtn" / "4.dat";
        ASSERT_TRUE(fs::exists(file));
        const std::string kanji = "右"_sj;
        EXPECT_EQ(session.folder.read(file),
                  std::string({char(withMiss ? 0x20 : 0), char(0), char(0), kanji[0], kanji[1]}));
    }
}

// The record of the first kanji of THREE (一, traced without a miss).
std::string cleanRecordOfOne() {
    const std::string kanji = "一"_sj;
    return std::string({char(0), char(0), char(0), kanji[0], kanji[1]});
}

TEST(ManualTest, ADriveAndPcNumberPresetForThisPcSkipBothChoiceScreens) {
    ProgramFolder folder;
    folder.oneCategory("三字", THREE);
    folder.addDrive('Q');
    PupilScript pupil;
    pupil.skipOpening().chooseManualTest();
    const double afterModeChoice = pupil.t;
    // The category's box lies below the first row of letter boxes: on the drive screen this
    // click would choose nothing, and nothing would be saved.
    pupil.chooseCategory(1).pickKanji(1).clickRead().traceAll(strokesOf("一")).after(1500).close();

    PupilRun run(pupil, ScriptedOptions{.stepMicros = 1});
    run.program().presetDriveLetter = 'Q';
    run.program().presetPcNumber = 7;
    run.probe(afterModeChoice - 100, "preset-after-mode-choice");
    ASSERT_EQ(run.run(), Ending::WINDOW_CLOSED);
    const Surface& shown = run.picture("preset-after-mode-choice");
    EXPECT_EQ(countColour(shown, 61, 131, 99, 169, 10), 0) << "no drive screen";
    EXPECT_EQ(countColour(shown, 61, 131, 99, 169, 4), 0) << "no PC-number screen";
    EXPECT_EQ(shown.pixel(102, 152), colour(3)) << "the category screen";
    EXPECT_EQ(folder.read(folder.path() / "drives" / "q" / "mjtn" / "7.dat"), cleanRecordOfOne());
    EXPECT_EQ(run.state().driveLetter, "Q");
    EXPECT_EQ(run.state().pcNumber, "7");
}

TEST(ManualTest, OnlyOneOfDriveAndPcNumberPresetLeavesBothChoiceScreens) {
    struct Preset {
        std::optional<char> drive;
        std::optional<int> pc;
    };
    for (const Preset preset : {Preset{'Z', std::nullopt}, Preset{std::nullopt, 7}}) {
        SCOPED_TRACE(preset.drive ? "drive only" : "PC number only");
        ProgramFolder folder;
        folder.oneCategory("三字", THREE);
        folder.addDrive('Q');
        folder.addDrive('Z');
        PupilScript pupil;
        pupil.skipOpening().chooseManualTest().chooseDrive('Q').choosePc(10).chooseCategory(1);
        pupil.pickKanji(1).clickRead().traceAll(strokesOf("一")).after(1500).close();

        PupilRun run(pupil, ScriptedOptions{.stepMicros = 1});
        run.program().presetDriveLetter = preset.drive;
        run.program().presetPcNumber = preset.pc;
        ASSERT_EQ(run.run(), Ending::WINDOW_CLOSED);
        EXPECT_EQ(folder.read(folder.path() / "drives" / "q" / "mjtn" / "10.dat"), cleanRecordOfOne());
        EXPECT_FALSE(fs::exists(folder.path() / "drives" / "z" / "mjtn"));
        EXPECT_FALSE(fs::exists(folder.path() / "drives" / "q" / "mjtn" / "7.dat"));
    }
}

struct MenuPressedWhileReadingWaits {
    ProgramFolder folder;
    PupilScript pupil;
    double waitingForRead = 0, restarted = 0, driveAgain = 0;

    explicit MenuPressedWhileReadingWaits(double clickHold = 50) {
        pupil.clickHold = clickHold;
        folder.oneCategory("三字", THREE);
        folder.addDrive('Q');
        pupil.skipOpening().chooseManualTest().chooseDrive('Q').choosePc(3).chooseCategory(1);
        pupil.pickKanji(1);
        waitingForRead = pupil.t;
        pupil.pressMenu();
        restarted = pupil.t;
        // The opening screen again, typed at full delay; then ManualTest shows the drive screen.
        pupil.after(9000).chooseManualTest();
        driveAgain = pupil.t;
        pupil.close();
    }
};

TEST(MenuButton, PressedWhileReadingWaitsRestartsAtTheOpeningScreenAndRecordsNothing) {
    MenuPressedWhileReadingWaits session;
    const ProgramFolder& folder = session.folder;
    const double waitingForRead = session.waitingForRead, restarted = session.restarted,
                 driveAgain = session.driveAgain;
    PupilRun run(session.pupil, ScriptedOptions{.stepMicros = 1});
    run.probe(waitingForRead - 50, "main-reading").probe(restarted + 8800, "opening").probe(driveAgain - 50, "drive-after-restart");
    ASSERT_EQ(run.run(), Ending::WINDOW_CLOSED);

    // The opening screen's two choice boxes.
    const Surface& opening = run.picture("opening");
    EXPECT_GT(countColour(opening, 101, 401, 389, 584, 10), 20000);
    EXPECT_GT(countColour(opening, 401, 401, 689, 584, 7), 20000);
    // The drive screen: its letter boxes in colour 10; the old choices forgotten.
    EXPECT_GT(countColour(run.picture("drive-after-restart"), 61, 131, 99, 169, 10), 500);
    EXPECT_TRUE(run.state().driveLetter.empty());
    EXPECT_FALSE(fs::exists(folder.path() / "drives" / "q" / "mjtn"));
}

TEST(WindowClosed, AtAnyMomentEndsTheRun) {
    // Typing, the mode choice, the drive screen, the category screen, the 読み wait, the praise.
    for (int moment = 0; moment < 6; ++moment) {
        ProgramFolder folder;
        folder.oneCategory("三字", THREE);
        folder.addDrive('Q');
        PupilScript pupil;
        if (moment >= 1) pupil.skipOpening();
        if (moment >= 2) pupil.chooseManualTest();
        if (moment >= 3) pupil.chooseDrive('Q').choosePc(2);
        if (moment >= 4) pupil.chooseCategory(1).pickKanji(1);
        if (moment >= 5) pupil.clickRead().traceAll(strokesOf("一")).after(-100);
        pupil.close();
        PupilRun run(pupil, ScriptedOptions{.stepMicros = 1});
        EXPECT_EQ(run.run(), Ending::WINDOW_CLOSED) << moment;
        EXPECT_LT(run.backend().nowMs(), pupil.t + 1100) << moment;
    }
}

struct ClosedWhileTracing {
    ProgramFolder folder;
    PupilScript pupil;

    explicit ClosedWhileTracing(bool withSnapshot = false) {
        folder.oneCategory("三字", THREE);
        folder.addDrive('Q');
        pupil.skipOpening().chooseManualTest().chooseDrive('Q').choosePc(1).chooseCategory(1);
        const KanjiStrokes right = strokesOf("右");
        pupil.pickKanji(2).clickRead().traceStroke(right, 1);
        // Closed in the middle of stroke 2's drag.
        const StrokePoint a = right.point(2, 1);
        pupil.script.at(pupil.t).moveTo(rounded(a.x), rounded(a.y)).press().wait(30).dragTo(rounded(a.x), rounded(a.y) + 50, 50);
        pupil.t = pupil.script.cursorMs();
        if (withSnapshot) pupil.script.at(pupil.t).snapshot(snapshotFolder() / "pupil-tracing-drag.png");
        pupil.t += 10;
        pupil.close();
    }
};

TEST(WindowClosed, WhileTracingEndsTheRunAndRecordsNothing) {
    ClosedWhileTracing session(true);
    PupilRun run(session.pupil, ScriptedOptions{.stepMicros = 1});
    ASSERT_EQ(run.run(), Ending::WINDOW_CLOSED);
    EXPECT_FALSE(fs::exists(session.folder.path() / "drives" / "q" / "mjtn"));
}

// A failure report waiting for its key: the category list is missing.
struct FailureNoticeAcknowledged {
    ProgramFolder folder;
    PupilScript pupil;

    FailureNoticeAcknowledged() {
        pupil.skipOpening().chooseAutoPractice().after(3000).key().after(500).close();
    }
};

// Each whole run four times, in a folder of its own each time: with the waits polling as the
// program's loops read or sleeping until input comes, and with short clicks kept or not. The
// plain polling (neither) is the reference: its clicks are held longer than a look, so keeping
// short ones changes nothing in them.
template <class WholeRun>
void expectTheSamePicturesWithQuietWaits(const std::string& name) {
    std::vector<PresentedFrame> frames[2][2];
    for (const bool quiet : {false, true}) {
        for (const bool keep : {false, true}) {
            WholeRun session;
            PupilRun run(session.pupil, ScriptedOptions{.stepMicros = 1, .recordFrames = true});
            run.screen().setQuietWaits(quiet);
            run.screen().setShortClicksKept(keep);
            ::testing::internal::CaptureStderr();  // the failure report's copy for the administrator
            const Ending ending = run.run();
            ::testing::internal::GetCapturedStderr();
            EXPECT_NE(ending, Ending::SCRIPT_EXHAUSTED) << name;
            frames[quiet][keep] = run.backend().frames();
        }
    }
    mojitan::testing::expectSameFrames(frames[0][0], frames[0][1], name + ", short clicks kept");
    mojitan::testing::expectSameFrames(frames[0][0], frames[1][0], name + ", quiet waits");
    mojitan::testing::expectSameFrames(frames[0][0], frames[1][1], name + ", quiet waits and short clicks kept");
}

// Clicks whose press and release reach the program in one batch of input (a tap, a pen, a
// switch): every screen of a whole test run takes them, and so does the menu button; with
// short clicks not kept the same run is stuck on the first screen.
TEST(ShortClicks, AManualTestRunOfTapsLeavesTheSameRecordAsOneOfHeldClicks) {
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "kept" : "not kept");
        ManualTestTwoKanji session(0);
        PupilRun run(session.pupil, ScriptedOptions{.stepMicros = 1});
        run.screen().setShortClicksKept(keep);
        ASSERT_EQ(run.run(), Ending::WINDOW_CLOSED);
        const fs::path file = session.folder.path() / "drives" / "q" / "mjtn" / "10.dat";
        if (!keep) {
            EXPECT_FALSE(fs::exists(file));
            EXPECT_TRUE(run.state().driveLetter.empty()) << "no choice reached the program";
            continue;
        }
        ASSERT_TRUE(fs::exists(file));
        const std::string kanji = "右"_sj;
        EXPECT_EQ(session.folder.read(file), std::string({char(0x20), char(0), char(0), kanji[0], kanji[1]}));
    }
}

TEST(ShortClicks, ATapOnTheMenuButtonRestartsAtTheOpeningScreen) {
    MenuPressedWhileReadingWaits session(0);
    PupilRun run(session.pupil, ScriptedOptions{.stepMicros = 1});
    run.probe(session.driveAgain - 50, "drive-after-restart-tapped");
    ASSERT_EQ(run.run(), Ending::WINDOW_CLOSED);
    EXPECT_GT(countColour(run.picture("drive-after-restart-tapped"), 61, 131, 99, 169, 10), 500);
    EXPECT_TRUE(run.state().driveLetter.empty());
    EXPECT_FALSE(fs::exists(session.folder.path() / "drives" / "q" / "mjtn"));
}

TEST(QuietWaits, EveryWholeRunShowsTheSamePicturesAtTheSameMomentsAsPolledWaits) {
    expectTheSamePicturesWithQuietWaits<AutoPracticeClean>("auto_practice_clean");
    expectTheSamePicturesWithQuietWaits<AutoPracticeOneMiss>("auto_practice_one_miss");
    expectTheSamePicturesWithQuietWaits<ManualTestTwoKanji>("manual_test_two_kanji");
    expectTheSamePicturesWithQuietWaits<ManualTestByFingerWithAPalm>("manual_test_by_finger_with_a_palm");
    expectTheSamePicturesWithQuietWaits<MenuPressedWhileReadingWaits>("menu_while_reading");
    expectTheSamePicturesWithQuietWaits<ClosedWhileTracing>("closed_while_tracing");
    expectTheSamePicturesWithQuietWaits<FailureNoticeAcknowledged>("failure_notice");
}

} // namespace
} // namespace mojitan::pupil::testing
