// Failures of the curriculum files and of the class share: the report line and the halt,
// the folder a first save creates, and nothing written besides.

#include <gtest/gtest.h>
#include <sys/mount.h>

#include "shared/files/failure.h"
#include "tests/pupil/drive_notice.h"
#include "tests/pupil/pupil_session.h"

namespace mojitan::pupil::testing {
namespace {

const ScriptedOptions QUICK{.stepMicros = 1, .graceMicros = 60'000'000};

// A run that ends in a failure report, the notice acknowledged by a key at `keyAt`.
struct Reported {
    // Held by pointer and returned with the result, so that a test can still ask the finished run
    // for its pictures.
    std::unique_ptr<PupilRun> run;
    Ending ending = Ending::SCRIPT_EXHAUSTED;
    std::string log;  // what went to stderr
};

// Adds the same end to each script: a key at keyAt for the notice, then a close 500 ms later. The
// close is the way out for a run that shows no report: it ends as WINDOW_CLOSED, so a test that
// expects FAILURE_REPORTED fails instead of hanging on an exhausted script.
Reported runUntilReported(PupilScript& pupil, double keyAt, const std::string& pictureName = "") {
    // Never back in time: a script already past keyAt gets its key at its own last moment, while
    // the picture below still goes by keyAt.
    pupil.t = std::max(pupil.t, keyAt);
    pupil.key();
    pupil.after(500).close();
    Reported reported;
    reported.run = std::make_unique<PupilRun>(pupil, QUICK);
    // 10 ms before the key, while the notice still stands. Without a name no picture is taken.
    if (!pictureName.empty()) reported.run->probe(keyAt - 10, pictureName);
    ::testing::internal::CaptureStderr();
    reported.ending = reported.run->run();
    reported.log = ::testing::internal::GetCapturedStderr();
    return reported;
}

// The report line at column 1, row 13: "番号", the code, blanks to column 14, "行", the step;
// colour 5 (red) on whatever lay beneath.
void expectReportLine(const Surface& picture) {
    // Text rows are 18 pixels high and columns 9 wide, both counted from 0: row 13 covers y = 234
    // to 251, column 1 starts at x = 9 and column 14 at 14 × 9 = 126.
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
    // fs::remove, unlike remove_all, throws on a folder that still has files in it, so this counts
    // on 漢字データ being a link or an empty folder.
    fs::remove(folder.path() / "漢字データ");
    folder.oneCategory("三字", {"試"});
    folder.strokeFile("試", "250,200,450,200,*\r\nz\r\n");  // no example word: fails while 読み is armed
    PupilScript pupil;
    // The press comes 300 ms after the category is chosen, when the failure is already on the
    // screen. Were it taken as a restart, the run would go back to the opening and end by the
    // close, not as FAILURE_REPORTED.
    pupil.skipOpening().chooseAutoPractice().chooseCategory(1).after(300).pressMenu();
    const Reported reported = runUntilReported(pupil, pupil.t + 500, "failure-menu-pressed");
    EXPECT_EQ(reported.ending, Ending::FAILURE_REPORTED);
    EXPECT_NE(reported.log.find("failure 54"), std::string::npos) << reported.log;
    expectReportLine(reported.run->picture("failure-menu-pressed"));
}

TEST(Failures, ClosingTheWindowDuringTheNoticeEndsWithStatusZero) {
    ProgramFolder folder;
    PupilScript pupil;
    // No key here, unlike in runUntilReported: the close itself has to end the wait of the notice.
    pupil.skipOpening().chooseAutoPractice().after(1000).close();
    PupilRun run(pupil, QUICK);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run.run(), Ending::WINDOW_CLOSED);
    ::testing::internal::GetCapturedStderr();
}

struct FileFailure {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::function<void(ProgramFolder&)> arrange;
    // Goes on from the category screen, just as far as the step that reads the broken file.
    std::function<void(PupilScript&)> act;
    const char* expected;  // in the logged failure
};

class CurriculumFailures : public ::testing::TestWithParam<FileFailure> {};

TEST_P(CurriculumFailures, AreReportedWithTheirCodeAndWriteNothing) {
    const FileFailure& c = GetParam();
    ProgramFolder folder;
    c.arrange(folder);
    // The drive must be there, or the run would wait at the drive's notice and never reach the
    // curriculum files.
    folder.addDrive('Q');
    PupilScript pupil;
    pupil.skipOpening().chooseManualTest().chooseDrive('Q').choosePc(1);
    c.act(pupil);
    const Reported reported = runUntilReported(pupil, pupil.t + 1000);
    EXPECT_EQ(reported.ending, Ending::FAILURE_REPORTED);
    EXPECT_NE(reported.log.find(c.expected), std::string::npos) << reported.log;
    // The first save would create mjtn on this writable drive, so its absence shows that no save
    // was begun.
    EXPECT_FALSE(fs::exists(folder.path() / "drives/q/mjtn"));
}

// The codes tell the cases apart: 63 for a file that is not there, 54 for one that ends too early,
// 55 for a name that is refused.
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
                        // The example word is there but the reading after it is not, so picking
                        // the kanji succeeds and the failure comes only with the click on 読み.
                        f.strokeFile("試", "250,200,450,200,*\r\nz\r\n" + toCp932("試験") + "\r\n");
                    },
                    [](PupilScript& p) { p.chooseCategory(1).pickKanji(1).clickRead(); }, "failure 54"},
        FileFailure{"stroke_file_without_example",
                    [](ProgramFolder& f) {
                        fs::remove(f.path() / "漢字データ");
                        f.oneCategory("三字", {"試"});
                        // Ends before the example word, which is needed as soon as the kanji is
                        // picked: no click on 読み in this case.
                        f.strokeFile("試", "250,200,450,200,*\r\nz\r\n");
                    },
                    [](PupilScript& p) { p.chooseCategory(1).pickKanji(1); }, "failure 54"},
        FileFailure{"name_leaving_the_folder",
                    [](ProgramFolder& f) {
                        f.write("種類.txt", listFile({"三字"}));
                        // 種類.txt does exist in the folder above, so 55 shows that the name itself
                        // was refused, not that a file was missing.
                        f.write("三字.txt", listFile({"..\\種類"}));
                    },
                    [](PupilScript& p) { p.chooseCategory(1).pickKanji(1); }, "failure 55"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DriveFailures, AMissingMjtnFolderIsCreatedByTheFirstSave) {
    ProgramFolder folder;
    folder.oneCategory("三字", {"一"});
    folder.addDrive('Q');
    PupilScript pupil = firstKanjiOnDriveQ();
    pupil.traceAll(strokesOf("一")).after(2000).close();
    PupilRun run(pupil, QUICK);
    EXPECT_EQ(run.run(), Ending::WINDOW_CLOSED);
    const std::string kanji = "一"_sj;
    // Built from a list of characters because a plain literal would end at its first zero byte.
    // Three bytes of wrong-stroke flags, all clear, then the two bytes of the kanji.
    EXPECT_EQ(folder.read(folder.path() / "drives/q/mjtn/7.dat"), std::string({0, 0, 0, kanji[0], kanji[1]}));
}

// Without the right to write the share the result waits too, the notice saying so, until the
// share can be written.
TEST(DriveFailures, AReadOnlyShareKeepsTheResultUntilItCanBeWritten) {
    ProgramFolder folder;
    folder.oneCategory("三字", {"一"});
    const fs::path drive = folder.addDrive('Q');
    // Made beforehand, so that the save meets a folder that exists but cannot be written.
    fs::create_directories(drive / "mjtn");
    // Two calls, because Linux ignores MS_RDONLY when a bind mount is first made; only the remount
    // applies it. Permission bits would not do, as root writes past them.
    if (::mount(drive.c_str(), drive.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        ::mount(nullptr, drive.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        ::umount(drive.c_str());
        GTEST_SKIP() << "a read-only bind mount needs root";
    }
    PupilScript pupil = firstKanjiOnDriveQ();
    pupil.traceAll(strokesOf("一"));
    // The moment of the last release, when the first save is tried.
    const double saved = pupil.t - 200;
    // No press follows, so the program must try again by itself: RETRY_TICKS * 10 ms until that
    // try, and 3 s more for the save to finish before the close.
    pupil.t = saved + RETRY_TICKS * 10 + 3000;
    pupil.close();
    PupilRun run(pupil, QUICK);
    run.probe(saved + 300, "save-waiting-read-only");
    // Uncovers the writable folder beneath the mount. The umount after the run is for a run that
    // ended before this moment; otherwise it finds nothing to undo.
    run.actAt(saved + 1000, [drive] { ::umount(drive.c_str()); });
    Ending ending = Ending::SCRIPT_EXHAUSTED;
    const std::string log = stderrOf([&] { ending = run.run(); });
    ::umount(drive.c_str());
    EXPECT_EQ(ending, Ending::WINDOW_CLOSED);
    // 75, not the 72 of a drive that is gone.
    EXPECT_NE(log.find("failure 75 "), std::string::npos) << log;
    EXPECT_TRUE(showsNotice(run.picture("save-waiting-read-only")));
    const std::string kanji = "一"_sj;
    EXPECT_EQ(folder.read(drive / "mjtn/7.dat"), std::string({0, 0, 0, kanji[0], kanji[1]}));
}

TEST(Failures, AutoPracticeOnAListLongerThanItsRepeatFlagsFailsBeforeTheFirstKanji) {
    ProgramFolder folder;
    // The same kanji 121 times: only the length of the list matters.
    std::vector<std::string> kanji(121, "一");
    folder.oneCategory("長い", kanji);
    PupilScript pupil;
    pupil.skipOpening().chooseAutoPractice().chooseCategory(1);
    const Reported reported = runUntilReported(pupil, pupil.t + 500, "failure-long-list");
    const PupilRun* run = reported.run.get();
    EXPECT_EQ(reported.ending, Ending::FAILURE_REPORTED);
    // The blank after the 9 keeps codes such as 90 from matching.
    EXPECT_NE(reported.log.find("failure 9 "), std::string::npos) << reported.log;
    // The 読み button was never shown.
    EXPECT_EQ(countColour(run->picture("failure-long-list"), 521, 51, 569, 79, 5), 0);
}

TEST(Failures, AMissingPictureIsReportedBeforeTheFailureHookExists) {
    ProgramFolder folder;
    fs::remove(folder.path() / "pa2.bmp");
    PupilScript pupil;
    // The script holds no press for the opening, since the run fails before there is a screen to
    // press on.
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
