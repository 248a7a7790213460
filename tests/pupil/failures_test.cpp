// Failures of the curriculum files and of the class share: the report line and the halt,
// the folder a first save creates, and nothing written besides.

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <map>
#include <string_view>
#include <vector>

#include "pupil/drive_wait.h"
#include "shared/files/failure.h"
#include "shared/records/result_log.h"
#include "tests/pupil/pupil_session.h"

namespace mojitan::pupil::testing {
namespace {

const ScriptedOptions QUICK{.stepMicros = 1, .graceMicros = 60'000'000};

// A run that ends in a failure report, the notice acknowledged by a key at `keyAt`.
struct Reported {
    std::unique_ptr<PupilRun> run;
    Ending ending = Ending::SCRIPT_EXHAUSTED;
    std::string log;  // what went to stderr
};

Reported runUntilReported(PupilScript& pupil, double keyAt, const std::string& pictureName = "") {
    pupil.t = std::max(pupil.t, keyAt);
    pupil.key();
    pupil.after(500).close();
    Reported reported;
    reported.run = std::make_unique<PupilRun>(pupil, QUICK);
    if (!pictureName.empty()) reported.run->probe(keyAt - 10, pictureName);
    ::testing::internal::CaptureStderr();
    reported.ending = reported.run->run();
    reported.log = ::testing::internal::GetCapturedStderr();
    return reported;
}

// The report line at column 1, row 13: "番号", the code, blanks to column 14, "行", the step;
// colour 5 (red) on whatever lay beneath.
void expectReportLine(const Surface& picture) {
    const int top = 13 * 18, bottom = top + 17;
    EXPECT_GT(countReddish(picture, 9, top, 80, bottom), 30) << "番号 and the code";
    EXPECT_EQ(countReddish(picture, 100, top, 125, bottom), 0) << "blanks up to the next print zone";
    EXPECT_GT(countReddish(picture, 126, top, 180, bottom), 15) << "行 and the step at column 14";
}

TEST(Failures, AMissingCategoryListIsReportedWithItsCodeAndTheProgramEndsAfterAKey) {
    ProgramFolder folder;
    PupilScript pupil;
    pupil.skipOpening().chooseAutoPractice();
    const Reported reported = runUntilReported(pupil, pupil.t + 1000, "failure-report");
    const PupilRun* run = reported.run.get();
    EXPECT_EQ(reported.ending, Ending::FAILURE_REPORTED);
    EXPECT_NE(reported.log.find("failure 63"), std::string::npos) << reported.log;
    expectReportLine(run->picture("failure-report"));
}

TEST(Failures, AMenuPressDuringTheNoticeOfAFailureWhileTheMenuWasArmedDoesNotRestart) {
    ProgramFolder folder;
    fs::remove(folder.path() / "漢字データ");
    folder.oneCategory("三字", {"試"});
    folder.strokeFile("試", "250,200,450,200,*\r\nz\r\n");  // no example word: fails while 読み is armed
    PupilScript pupil;
    pupil.skipOpening().chooseAutoPractice().chooseCategory(1).after(300).pressMenu();
    const Reported reported = runUntilReported(pupil, pupil.t + 500, "failure-menu-pressed");
    EXPECT_EQ(reported.ending, Ending::FAILURE_REPORTED);
    EXPECT_NE(reported.log.find("failure 54"), std::string::npos) << reported.log;
    expectReportLine(reported.run->picture("failure-menu-pressed"));
}

TEST(Failures, ClosingTheWindowDuringTheNoticeEndsWithStatusZero) {
    ProgramFolder folder;
    PupilScript pupil;
    pupil.skipOpening().chooseAutoPractice().after(1000).close();
    PupilRun run(pupil, QUICK);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run.run(), Ending::WINDOW_CLOSED);
    ::testing::internal::GetCapturedStderr();
}

struct FileFailure {
    const char* name;
    std::function<void(ProgramFolder&)> arrange;
    std::function<void(PupilScript&)> act;
    const char* expected;  // in the logged failure
};

class CurriculumFailures : public ::testing::TestWithParam<FileFailure> {};

TEST_P(CurriculumFailures, AreReportedWithTheirCodeAndWriteNothing) {
    const FileFailure& c = GetParam();
    ProgramFolder folder;
    c.arrange(folder);
    folder.addDrive('Q');
    PupilScript pupil;
    pupil.skipOpening().chooseManualTest().chooseDrive('Q').choosePc(1);
    c.act(pupil);
    const Reported reported = runUntilReported(pupil, pupil.t + 1000);
    EXPECT_EQ(reported.ending, Ending::FAILURE_REPORTED);
    EXPECT_NE(reported.log.find(c.expected), std::string::npos) << reported.log;
    EXPECT_FALSE(fs::exists(folder.path() / "drives/q/mjtn"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, CurriculumFailures,
    ::testing::Values(
        FileFailure{"category_list_missing", [](ProgramFolder&) {}, [](PupilScript&) {}, "failure 63"},
        FileFailure{"category_list_unclosed", [](ProgramFolder& f) { f.write("種類.txt", listFile({"三字"}, false)); },
                    [](PupilScript&) {}, "failure 54"},
        FileFailure{"kanji_list_unclosed",
                    [](ProgramFolder& f) {
                        f.write("種類.txt", listFile({"三字"}));
                        f.write("三字.txt", listFile({"一", "右"}, false));
                    },
                    [](PupilScript& p) { p.chooseCategory(1); }, "failure 54"},
        FileFailure{"kanji_list_missing", [](ProgramFolder& f) { f.write("種類.txt", listFile({"三字"})); },
                    [](PupilScript& p) { p.chooseCategory(1); }, "failure 63"},
        FileFailure{"stroke_file_missing", [](ProgramFolder& f) { f.oneCategory("三字", {"亜"}); },
                    [](PupilScript& p) { p.chooseCategory(1).pickKanji(1); }, "failure 63"},
        FileFailure{"stroke_file_without_reading",
                    [](ProgramFolder& f) {
                        fs::remove(f.path() / "漢字データ");
                        f.oneCategory("三字", {"試"});
                        f.strokeFile("試", "250,200,450,200,*\r\nz\r\n" + toCp932("試験") + "\r\n");
                    },
                    [](PupilScript& p) { p.chooseCategory(1).pickKanji(1).clickRead(); }, "failure 54"},
        FileFailure{"stroke_file_without_example",
                    [](ProgramFolder& f) {
                        fs::remove(f.path() / "漢字データ");
                        f.oneCategory("三字", {"試"});
                        f.strokeFile("試", "250,200,450,200,*\r\nz\r\n");
                    },
                    [](PupilScript& p) { p.chooseCategory(1).pickKanji(1); }, "failure 54"},
        FileFailure{"name_leaving_the_folder",
                    [](ProgramFolder& f) {
                        f.write("種類.txt", listFile({"三字"}));
                        f.write("三字.txt", listFile({"..\\種類"}));
                    },
                    [](PupilScript& p) { p.chooseCategory(1).pickKanji(1); }, "failure 55"}),
    [](const auto& info) { return std::string(info.param.name); });

// ManualTest on drive Q up to the end of the first kanji (一, one stroke).
PupilScript firstKanjiOnDriveQ() {
    PupilScript pupil;
    pupil.skipOpening().chooseManualTest().chooseDrive('Q').choosePc(7).chooseCategory(1);
    pupil.pickKanji(1).clickRead();
    return pupil;
}

// The notice of a class drive that cannot be reached: its maroon box over the writing area,
// clear of the tries table (left of x = 180) and of the kanji table (right of x = 590).
int noticePixels(const Surface& picture) { return countColour(picture, NOTICE_X1, NOTICE_Y1, NOTICE_X2, NOTICE_Y2, 4); }
bool showsNotice(const Surface& picture) {
    // The box less the frame and the text; the yellow headline in it.
    return noticePixels(picture) > 60'000 &&
           countColour(picture, NOTICE_X1 + 8, NOTICE_Y1 + 8, NOTICE_X2 - 8, NOTICE_Y1 + 90, 13) > 300;
}

// The lines of the PC's lesson log after its header.
std::vector<std::string> logLines(const ProgramFolder& folder, int pc) {
    const fs::path log = folder.path() / "drives/q/mjtn/log" / (std::to_string(pc) + ".csv");
    std::vector<std::string> lines;
    if (!fs::exists(log)) return lines;
    const std::string bytes = folder.read(log);
    for (std::size_t start = 0, end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(bytes.substr(start, end - start));
    if (!lines.empty()) lines.erase(lines.begin());
    return lines;
}

std::string stderrOf(const std::function<void()>& run) {
    ::testing::internal::CaptureStderr();
    run();
    return ::testing::internal::GetCapturedStderr();
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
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

TEST(DriveFailures, AMissingMjtnFolderIsCreatedByTheFirstSave) {
    ProgramFolder folder;
    folder.oneCategory("三字", {"一"});
    folder.addDrive('Q');
    PupilScript pupil = firstKanjiOnDriveQ();
    pupil.traceAll(strokesOf("一")).after(2000).close();
    PupilRun run(pupil, QUICK);
    EXPECT_EQ(run.run(), Ending::WINDOW_CLOSED);
    const std::string kanji = "一"_sj;
    EXPECT_EQ(folder.read(folder.path() / "drives/q/mjtn/7.dat"), std::string({0, 0, 0, kanji[0], kanji[1]}));
}

// The share goes away while the pupil traces 右 (stroke 1 traced wrong first) and comes back
// while the result waits: the notice stands over the writing area with the code, the tries
// table stays as it was, a press or the program by itself tries again, and the record is
// saved byte for byte with one line in the log, the screen after it as if nothing had failed.
TEST(DriveFailures, AFinishedKanjiIsKeptWhileTheDriveIsGoneAndSavedWhenItIsBack) {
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
TEST(DriveFailures, ClosingTheWindowGivesUpAResultThatWaitsForTheDrive) {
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

// Without the right to write the share the result waits too, the notice saying so, until the
// share can be written.
TEST(DriveFailures, AReadOnlyShareKeepsTheResultUntilItCanBeWritten) {
    ProgramFolder folder;
    folder.oneCategory("三字", {"一"});
    const fs::path drive = folder.addDrive('Q');
    fs::create_directories(drive / "mjtn");
    if (::mount(drive.c_str(), drive.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        ::mount(nullptr, drive.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        ::umount(drive.c_str());
        GTEST_SKIP() << "a read-only bind mount needs root";
    }
    PupilScript pupil = firstKanjiOnDriveQ();
    pupil.traceAll(strokesOf("一"));
    const double saved = pupil.t - 200;
    pupil.t = saved + RETRY_TICKS * 10 + 3000;
    pupil.close();
    PupilRun run(pupil, QUICK);
    run.probe(saved + 300, "save-waiting-read-only");
    run.actAt(saved + 1000, [drive] { ::umount(drive.c_str()); });
    Ending ending = Ending::SCRIPT_EXHAUSTED;
    const std::string log = stderrOf([&] { ending = run.run(); });
    ::umount(drive.c_str());
    EXPECT_EQ(ending, Ending::WINDOW_CLOSED);
    EXPECT_NE(log.find("failure 75 "), std::string::npos) << log;
    EXPECT_TRUE(showsNotice(run.picture("save-waiting-read-only")));
    const std::string kanji = "一"_sj;
    EXPECT_EQ(folder.read(drive / "mjtn/7.dat"), std::string({0, 0, 0, kanji[0], kanji[1]}));
}

TEST(Failures, AutoPracticeOnAListLongerThanItsRepeatFlagsFailsBeforeTheFirstKanji) {
    ProgramFolder folder;
    std::vector<std::string> kanji(121, "一");
    folder.oneCategory("長い", kanji);
    PupilScript pupil;
    pupil.skipOpening().chooseAutoPractice().chooseCategory(1);
    const Reported reported = runUntilReported(pupil, pupil.t + 500, "failure-long-list");
    const PupilRun* run = reported.run.get();
    EXPECT_EQ(reported.ending, Ending::FAILURE_REPORTED);
    EXPECT_NE(reported.log.find("failure 9 "), std::string::npos) << reported.log;
    // The 読み button was never shown.
    EXPECT_EQ(countColour(run->picture("failure-long-list"), 521, 51, 569, 79, 5), 0);
}

TEST(Failures, AMissingPictureIsReportedBeforeTheFailureHookExists) {
    ProgramFolder folder;
    fs::remove(folder.path() / "pa2.bmp");
    PupilScript pupil;
    const Reported reported = runUntilReported(pupil, 500, "failure-picture");
    const PupilRun* run = reported.run.get();
    EXPECT_EQ(reported.ending, Ending::FAILURE_REPORTED);
    EXPECT_NE(reported.log.find("pa2.bmp"), std::string::npos) << reported.log;
    // Its own line, not the 番号 … 行 report: no opening screen behind it either.
    EXPECT_GT(countReddish(run->picture("failure-picture"), 9, 234, 200, 251), 30);
    EXPECT_EQ(countColour(run->picture("failure-picture"), 0, 0, 799, 10, 2), 0);
}

} // namespace
} // namespace mojitan::pupil::testing
