// The class drive that cannot be reached, in whole runs: a drive chosen or preset that is not
// there is waited for where it was chosen, and a finished kanji the drive does not take is
// kept with its notice until it is saved (or the window is closed).

#include <gtest/gtest.h>

#include <map>
#include <string_view>
#include <vector>

#include "shared/records/result_log.h"
#include "tests/pupil/drive_notice.h"

namespace mojitan::pupil::testing {
namespace {

const ScriptedOptions QUICK{.stepMicros = 1, .graceMicros = 60'000'000};

// The notice in every form it takes (nothing held or a result kept; the share not there, not
// writable, or failing otherwise; any letter): its lines stand apart, none reaches the frame,
// and nothing outside the box is touched.
TEST(DriveNotice, EveryTextStandsInsideItsBoxOnALineOfItsOwn) {
    const FailureCode codes[] = {FailureCode::DRIVE_NOT_READY, FailureCode::ACCESS_DENIED, FailureCode::FILE_SYSTEM_ERROR};
    for (const bool resultKept : {false, true})
        for (const FailureCode code : codes)
            for (const char letter : {'Q', 'W'}) {
                SCOPED_TRACE(std::string(resultKept ? "a result kept, " : "nothing held, ") + letter + ": " +
                             std::to_string(codeNumber(code)));
                ScriptedScreen run;
                run.screen.openWindow("Mojitan　児童用"_sj);
                run.screen.fillBox(0, 0, 799, 599, 2);
                const Surface before = run.screen.surface();
                Pupil pupil(run.screen);
                pupil.state.driveLetter = std::string(1, letter);
                drawDriveNotice(pupil, resultKept, Failure(code, Step::current()));
                const Surface& notice = run.screen.surface();
                for (int y = 0; y < 600; ++y)
                    for (int x = 0; x < 800; ++x)
                        if (x < NOTICE_X1 || x > NOTICE_X2 || y < NOTICE_Y1 || y > NOTICE_Y2) {
                            ASSERT_EQ(notice.pixel(x, y), before.pixel(x, y)) << "outside the box at " << x << "," << y;
                        }
                EXPECT_TRUE(showsNotice(notice));
                // Inside the inner frame: a margin of 4 pixels of the box's own colour all round,
                // and the rows that hold text in as many runs as there are lines.
                const Rgb box = colour(4);
                const int left = NOTICE_X1 + 4, right = NOTICE_X2 - 4, top = NOTICE_Y1 + 4, bottom = NOTICE_Y2 - 4;
                int runs = 0;
                bool inText = false;
                for (int y = top; y <= bottom; ++y) {
                    bool text = false;
                    for (int x = left; x <= right; ++x) {
                        const bool margin = x < left + 4 || x > right - 4 || y < top + 4 || y > bottom - 4;
                        if (notice.pixel(x, y) == box) continue;
                        ASSERT_FALSE(margin) << "text at the frame at " << x << "," << y;
                        text = true;
                    }
                    if (text && !inText) ++runs;
                    inText = text;
                }
                EXPECT_EQ(runs, 7) << "two headlines, three lines, the click's line and the code";
            }
}

// A drive chosen on the drive screen, or preset for this PC, that is not there: the notice
// stands where the next screen would have come, the menu button restarts from it, and the
// program goes on by itself once the drive is there, without a press.
TEST(DriveWaits, ADriveThatIsNotThereIsWaitedForBeforeTheFirstScreenThatNeedsIt) {
    for (const bool preset : {false, true}) {
        SCOPED_TRACE(preset ? "preset" : "chosen");
        ProgramFolder folder;
        folder.oneCategory("三字", {"一"});
        PupilScript pupil;
        pupil.skipOpening().chooseManualTest();
        if (!preset) pupil.chooseDrive('Q');
        const double checked = pupil.t;
        // A press on the notice tries again (the drive is still missing); the drive comes; the
        // next try by itself finds it.
        pupil.after(1000).clickAt(380, 300);
        const double driveComes = pupil.t + 500;
        pupil.t = driveComes + RETRY_TICKS * 10 + 300;
        if (!preset) pupil.choosePc(7);
        pupil.chooseCategory(1).pickKanji(1).clickRead().traceAll(strokesOf("一")).after(2000).close();
        PupilRun run(pupil, QUICK);
        if (preset) {
            run.program().presetDriveLetter = 'Q';
            run.program().presetPcNumber = 7;
        }
        run.probe(checked - 50, preset ? "drive-wait-preset" : "drive-wait-chosen");
        run.actAt(driveComes, [&folder] { folder.addDrive('Q'); });
        Ending ending = Ending::SCRIPT_EXHAUSTED;
        const std::string log = stderrOf([&] { ending = run.run(); });
        EXPECT_EQ(ending, Ending::WINDOW_CLOSED);
        const Surface& waiting = run.picture(preset ? "drive-wait-preset" : "drive-wait-chosen");
        EXPECT_TRUE(showsNotice(waiting));
        EXPECT_GT(countColour(waiting, 745, 11, 794, 34, 3), 500) << "the menu button";
        EXPECT_EQ(countColour(waiting, 61, 131, 99, 169, 10), 0) << "not over the drive screen's boxes";
        EXPECT_EQ(occurrences(log, "failure 72 "), 1u) << log;
        EXPECT_NE(log.find("drive Q: has no folder"), std::string::npos) << log;
        EXPECT_NE(log.find("drive Q: is there at try 3"), std::string::npos) << log;
        const std::string kanji = "一"_sj;
        EXPECT_EQ(folder.read(folder.path() / "drives/q/mjtn/7.dat"), std::string({0, 0, 0, kanji[0], kanji[1]}));
        EXPECT_EQ(logLines(folder, 7).size(), 1u);
    }
}

TEST(DriveWaits, TheMenuButtonLeavesTheWaitForADriveAndTheDriveCanBeChosenAgain) {
    ProgramFolder folder;
    folder.oneCategory("三字", {"一"});
    folder.addDrive('R');
    PupilScript pupil;
    pupil.skipOpening().chooseManualTest().chooseDrive('Q').after(1000).pressMenu();
    pupil.after(500).skipOpening().chooseManualTest().chooseDrive('R').choosePc(7).chooseCategory(1);
    pupil.pickKanji(1).clickRead().traceAll(strokesOf("一")).after(2000).close();
    PupilRun run(pupil, QUICK);
    Ending ending = Ending::SCRIPT_EXHAUSTED;
    stderrOf([&] { ending = run.run(); });
    EXPECT_EQ(ending, Ending::WINDOW_CLOSED);
    EXPECT_TRUE(fs::exists(folder.path() / "drives/r/mjtn/7.dat"));
    EXPECT_FALSE(fs::exists(folder.path() / "drives/q"));
}

// The share goes away while the pupil traces 右 (stroke 1 traced wrong first) and comes back
// while the result waits: the notice stands over the writing area with the code, the tries
// table stays as it was, a press or the program by itself tries again, and the record is
// saved byte for byte with one line in the log, the screen after it as if nothing had failed.
TEST(KeptResults, AFinishedKanjiIsKeptWhileTheDriveIsGoneAndSavedWhenItIsBack) {
    struct Case {
        const char* name;
        std::vector<double> pressesAfterSave;  // ms after the save failed; the drive is back at 1000
        int tries;
        double praisedAfterSave;  // when the praise is up, the save done
    };
    const Case cases[] = {
        {"a press tries again", {500, 1500}, 3, 2000},
        {"it tries again by itself", {}, 2, RETRY_TICKS * 10 + 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<bool, Surface> praise;
        for (const bool driveGoes : {false, true}) {
            ProgramFolder folder;
            folder.oneCategory("三字", {"右"});
            const fs::path drive = folder.addDrive('Q');
            const KanjiStrokes migi = strokesOf("右");
            PupilScript pupil = firstKanjiOnDriveQ();
            const double traceStarts = pupil.t;
            const StrokePoint wrongStart = migi.point(2, 1);
            pupil.drag(rounded(wrongStart.x), rounded(wrongStart.y), rounded(wrongStart.x) + 40,
                       rounded(wrongStart.y));  // stroke 1 begun at stroke 2's start
            pupil.traceAll(migi);
            const double saved = pupil.t - 200;  // the last release, after which the save runs at once
            for (double press : c.pressesAfterSave) {
                pupil.t = saved + press;
                pupil.clickAt(380, 300);
            }
            pupil.t = saved + 8000;
            pupil.close();
            PupilRun run(pupil, QUICK);
            if (driveGoes) {
                run.actAt(traceStarts, [drive] { fs::rename(drive, drive.parent_path() / "q-gone"); });
                run.actAt(saved + 1000, [drive] { fs::rename(drive.parent_path() / "q-gone", drive); });
                run.probe(saved + 300, "save-waiting");
            }
            run.probe(saved + (driveGoes ? c.praisedAfterSave : 400), "praise");
            Ending ending = Ending::SCRIPT_EXHAUSTED;
            const std::string log = stderrOf([&] { ending = run.run(); });
            EXPECT_EQ(ending, Ending::WINDOW_CLOSED);
            const std::string kanji = "右"_sj;
            EXPECT_EQ(folder.read(drive / "mjtn/7.dat"), std::string({'\x80', 0, 0, kanji[0], kanji[1]}));
            const std::vector<std::string> lines = logLines(folder, 7);
            ASSERT_EQ(lines.size(), 1u);
            const std::optional<LoggedTest> logged = LoggedTest::parse(lines[0]);
            ASSERT_TRUE(logged);
            EXPECT_EQ(logged->kanji, kanji);
            EXPECT_EQ(logged->wrongStrokes, std::vector<int>{1});
            EXPECT_EQ(logged->unloggedBefore, 0);
            praise[driveGoes] = run.picture("praise");
            if (!driveGoes) continue;
            EXPECT_EQ(occurrences(log, "failure 72 "), 1u) << log;
            EXPECT_NE(log.find("the test of PC 7 was saved at try " + std::to_string(c.tries)), std::string::npos) << log;
            const Surface& waiting = run.picture("save-waiting");
            EXPECT_TRUE(showsNotice(waiting));
            // The tries table as it stands after a save that got through at once.
            for (int y = 50; y < 600; ++y)
                for (int x = 0; x < 185; ++x)
                    ASSERT_EQ(waiting.pixel(x, y), praise[false].pixel(x, y)) << "the tries table at " << x << "," << y;
            if (std::string_view(c.name) == "a press tries again") waiting.writePng(snapshotFolder() / "pupil-save-waiting-notice.png");
        }
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                ASSERT_EQ(praise[true].pixel(x, y), praise[false].pixel(x, y)) << "after the save at " << x << "," << y;
    }
}

// Closing the window is the one way out of the wait for the drive: the result is given up,
// nothing is written, and the standard error says so.
TEST(KeptResults, ClosingTheWindowGivesUpAResultThatWaitsForTheDrive) {
    ProgramFolder folder;
    folder.oneCategory("三字", {"一"});
    const fs::path drive = folder.addDrive('Q');
    PupilScript pupil = firstKanjiOnDriveQ();
    const double traceStarts = pupil.t;
    pupil.traceAll(strokesOf("一"));
    pupil.after(RETRY_TICKS * 10 * 3).close();
    PupilRun run(pupil, QUICK);
    run.actAt(traceStarts, [drive] { fs::remove_all(drive); });
    Ending ending = Ending::SCRIPT_EXHAUSTED;
    const std::string log = stderrOf([&] { ending = run.run(); });
    EXPECT_EQ(ending, Ending::WINDOW_CLOSED);
    EXPECT_EQ(occurrences(log, "failure 72 "), 1u) << log;
    EXPECT_NE(log.find("the test of PC 7 was not saved: the window was closed"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(drive));
}

} // namespace
} // namespace mojitan::pupil::testing
