// The lesson's history end to end: the pupil program logs every finished test beside its
// record, and build/bin/mojitan-report turns the logs of a date range into the page and the
// CSV. Also: a log that cannot be written, logs cut off or unreadable, a full room of logs,
// and the command line's failures.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "shared/records/result_log.h"
#include "tests/support/logged_test.h"
#include "tests/report/lesson_fixture.h"

namespace mojitan::report::testing {
namespace {

using mojitan::testing::loggedTest;

using Rows = std::vector<std::vector<std::string>>;

// The path depends on the process id and the name alone, so the same name gives the same folder
// again within one run. Nothing is created here: runReport makes the folder, and a test that runs
// the program by itself must make it first.
fs::path outputFolder(const std::string& name) {
    return fs::temp_directory_path() / ("mojitan-report-" + std::to_string(::getpid()) + "-" + name);
}

// A stroke count's columns of the kanji block: the missed counts, empty past the kanji's strokes.
std::vector<std::string> kanjiRow(const std::string& kanji, int strokeCount, int tested, int clean, int tests,
                                  const std::map<int, int>& missed) {
    std::vector<std::string> row{kanji, std::to_string(strokeCount), std::to_string(tested), std::to_string(clean),
                                 std::to_string(tests)};
    // The row is always 5 + 24 fields wide, since the comparison with the CSV is exact. A stroke
    // absent from the map becomes "0", one past the kanji's last stroke "". For 右 with 5 strokes
    // and {{3, 1}} the columns read 0, 0, 1, 0, 0 and then 19 empty ones.
    for (int s = 1; s <= 24; ++s) {
        const auto it = missed.find(s);
        row.push_back(s > strokeCount ? "" : std::to_string(it == missed.end() ? 0 : it->second));
    }
    return row;
}

// Gives the PCs from 1 to 40 that are not in the list, as text and in ascending order, because the
// caller compares order too. {7, 12} leaves 38 entries.
std::vector<std::string> untestedBut(std::initializer_list<int> tested) {
    std::vector<std::string> pcs;
    for (int pc = 1; pc <= 40; ++pc)
        if (std::find(tested.begin(), tested.end(), pc) == tested.end()) pcs.push_back(std::to_string(pc));
    return pcs;
}

// row[0] exists even for a blank CSV line, as csvRows starts each row with one empty field.
std::vector<std::string> firstColumn(const Rows& rows) {
    std::vector<std::string> column;
    for (const auto& row : rows) column.push_back(row[0]);
    return column;
}

ParsedLog logOf(const LessonDrive& drive, int pc) {
    return parseResultLog(mojitan::testing::TempFolder::read(drive.log(pc)), pc);
}

// The figures a lesson of five tests must give: PC 7 tests 一 右 雨, PC 12 tests 右 (stroke 3
// missed once) and 雨.
void expectTheFiveTests(const ReportRun& report) {
    // A failed ASSERT leaves just this function, not the test that called it. Without a good exit
    // status the row and field lookups below would have nothing to index.
    ASSERT_EQ(report.status, 0) << report.errors;
    EXPECT_EQ(csvRows(report.csv)[0][5], "5") << "five tests";
    // 右 was tested on two PCs and missed on one, hence 2 tested, 1 clean, 2 tests and a 1 under
    // stroke 3. 一 was tested on PC 7 alone.
    EXPECT_EQ(csvBlock(report.csv, "漢字"), (Rows{kanjiRow("一", 1, 1, 1, 1, {}), kanjiRow("右", 5, 2, 1, 2, {{3, 1}}),
                                                kanjiRow("雨", 8, 2, 2, 2, {})}));
    EXPECT_EQ(csvBlock(report.csv, "まちがえの多い筆順"), (Rows{{"1", "右", "3", "1"}}));
    EXPECT_EQ(csvBlock(report.csv, "パソコン"), (Rows{{"7", "一 右 雨"}, {"12", "右 雨"}}));
    EXPECT_EQ(firstColumn(csvBlock(report.csv, "検査のないパソコン")), untestedBut({7, 12}));
    // csvBlock returns no rows both for a missing header and for a header with nothing below it,
    // so either form passes here. The page check at the end is stricter: the heading itself must
    // be absent.
    EXPECT_TRUE(csvBlock(report.csv, "注意").empty());

    // With the blanks gone, neighbouring cells run together, so each text below also pins the
    // order of the figures on the page. The last one skips 7 and 12, the two PCs that were tested.
    const std::string page = withoutBlanks(report.pageText);
    for (const char* text : {"検査5回", "検査したパソコン2台", "1画検査したパソコン1台まちがえなし1台検査1回",
                             "5画検査したパソコン2台まちがえなし1台検査2回", "8画検査したパソコン2台まちがえなし2台検査2回",
                             "1.右3画目", "まちがえたパソコン1台", "7番一右雨", "12番右雨",
                             "検査のないパソコン1番2番3番4番5番6番8番9番10番11番13番"})
        EXPECT_NE(page.find(text), std::string::npos) << text << " not on the page:\n" << report.pageText;
    EXPECT_EQ(page.find("注意"), std::string::npos);
}

TEST(LessonReport, AScriptedLessonOfFiveTestsOnTwoPcsIsWhatTheLogsHoldAndTheReportShows) {
    LessonDrive drive;
    // The date is taken before and after the pupil runs because they may cross midnight. The
    // logged dates are then checked against this span, both ends included, and the report is asked
    // for the same span.
    const LogDate before = LogDate::today();
    testOnPc(drive, 7, {{1, {}}, {2, {}}, {3, {}}});
    testOnPc(drive, 12, {{2, {3}}, {3, {}}});
    const LogDate after = LogDate::today();

    const ParsedLog seven = logOf(drive, 7), twelve = logOf(drive, 12);
    // These must be ASSERTs: the table below takes references to tests[0] to tests[2], which would
    // be out of bounds in a shorter log.
    ASSERT_EQ(seven.tests.size(), 3u);
    ASSERT_EQ(twelve.tests.size(), 2u);
    EXPECT_EQ(mojitan::testing::TempFolder::read(drive.log(7)).substr(0, resultLogHeader().size()), resultLogHeader());
    struct Line {
        // A reference into seven or twelve, which both outlive the loop.
        const LoggedTest& test;
        const char* kanji;
        int strokeCount;
        std::vector<int> wrong;
    };
    for (const Line& line : {Line{seven.tests[0], "一", 1, {}}, Line{seven.tests[1], "右", 5, {}},
                             Line{seven.tests[2], "雨", 8, {}}, Line{twelve.tests[0], "右", 5, {3}},
                             Line{twelve.tests[1], "雨", 8, {}}}) {
        // The log keeps the kanji in CP932, while the literals here are UTF-8.
        EXPECT_EQ(cp932ToUtf8(line.test.kanji), line.kanji);
        EXPECT_EQ(line.test.strokeCount, line.strokeCount) << line.kanji;
        // Stroke 3 of 右 stays listed as wrong although the pupil traced it correctly right
        // afterwards.
        EXPECT_EQ(line.test.wrongStrokes, line.wrong) << line.kanji;
        EXPECT_EQ(line.test.unloggedBefore, 0);
        EXPECT_TRUE(!(line.test.date < before) && !(after < line.test.date)) << line.test.date.text();
    }
    // The record beside the log is the one every save writes.
    const std::string record = mojitan::testing::TempFolder::read(drive.q() / "mjtn" / "12.dat");
    // PC 12 tested 右 and then 雨, so the record holds just the last kanji, after three zero bytes.
    // Those bytes are built by count because a plain string literal would end at the first zero.
    EXPECT_EQ(record, std::string(3, '\0') + "雨"_sj);

    // The drive letter is given in lower case here and in upper case in the other tests, so both
    // spellings are covered.
    const ReportRun report =
        runReport(drive.root(), {"--drive", "q", "--from", before.text(), "--to", after.text()}, outputFolder("lesson"));
    expectTheFiveTests(report);
    // The page for a person to look at.
    const fs::path snapshot = buildFolder() / "snapshots" / "report-lesson";
    // This reads the PDF in the output folder and so has to come before that folder is removed.
    // The picture goes to the build folder and stays there after the test.
    EXPECT_EQ(std::system(("pdftoppm -png -r 110 -singlefile '" + report.pdf.string() + "' '" + snapshot.string() + "'").c_str()), 0);
    fs::remove_all(outputFolder("lesson"));
}

TEST(LessonReport, ALogThatCannotBeWrittenLeavesEverySaveAsItWasAndTheNextLineCountsWhatWasMissed) {
    LessonDrive drive;
    // "log" is a file where the folder should be: no log line can be written.
    fs::create_directories(drive.q() / "mjtn");
    // The temporary stream closes at the end of this statement, so the file is in place before the
    // pupil program starts.
    std::ofstream(drive.q() / "mjtn" / "log") << "not a folder";
    std::string recordAfterFirst;
    // The first callback reads the record while the log is still blocked. The second removes the
    // blocking file after the second save, so the third test is the first that can be logged. Both
    // capture local variables by reference, which works because testOnPc runs them before it
    // returns.
    testOnPc(drive, 7, {{1, {}}, {2, {1}}, {3, {}}},
             {[&] { recordAfterFirst = mojitan::testing::TempFolder::read(drive.q() / "mjtn" / "7.dat"); },
              [&] { fs::remove(drive.q() / "mjtn" / "log"); }});
    EXPECT_EQ(recordAfterFirst, std::string(3, '\0') + "一"_sj)
        << "the first save went through while its log could not be written";
    EXPECT_EQ(mojitan::testing::TempFolder::read(drive.q() / "mjtn" / "7.dat"), std::string(3, '\0') + "雨"_sj);

    const ParsedLog seven = logOf(drive, 7);
    // One line, not three: the two tests missed earlier are not written later, they survive only
    // as the count in unloggedBefore.
    ASSERT_EQ(seven.tests.size(), 1u);
    EXPECT_EQ(cp932ToUtf8(seven.tests[0].kanji), "雨");
    EXPECT_EQ(seven.tests[0].unloggedBefore, 2) << "一 and 右 were saved but not logged";

    const ReportRun report = runReport(drive.root(), {"--drive", "Q"}, outputFolder("unlogged"));
    ASSERT_EQ(report.status, 0) << report.errors;
    // The fields are the kind of note, the PC and the count, here the 2 taken from the log line of
    // 雨.
    EXPECT_EQ(csvBlock(report.csv, "注意"), (Rows{{"記録できなかった検査", "7", "2"}}));
    EXPECT_NE(withoutBlanks(report.pageText).find("注意7番記録できなかった検査2回"), std::string::npos) << report.pageText;
    fs::remove_all(outputFolder("unlogged"));
}

// Replaces whatever log the PC had and writes the bytes unchanged, so a test can store damaged or
// cut off lines.
void writeLog(const LessonDrive& drive, int pc, const std::string& bytes) {
    fs::create_directories(drive.log(pc).parent_path());
    std::ofstream(drive.log(pc), std::ios::binary) << bytes;
}

// On the first of a month it tries day 31 of the month before and counts down until LogDate::parse
// accepts the date, which leaves month lengths and leap years to the parser. From 2026-03-01 it
// tries 31, 30 and 29 and returns 2026-02-28. January goes back to December of the previous year.
// The loop ends because every month has a 28th.
LogDate dayBefore(const LogDate& date) {
    if (date.day > 1) return {date.year, date.month, date.day - 1};
    for (int day = 31;; --day)
        if (auto last = LogDate::parse(LogDate{date.month == 1 ? date.year - 1 : date.year,
                                               date.month == 1 ? 12 : date.month - 1, day}.text()))
            return *last;
}

TEST(LessonReport, ByDefaultTakesTodayAndNotesCutOffLinesUnreadableLinesAndLogsItCannotRead) {
    LessonDrive drive;
    const LogDate today = LogDate::today();
    const std::string yesterday = loggedTest(dayBefore(today), 10, 3, "雨", 8, {1}).line();
    const std::string first = loggedTest(today, 10, 3, "一", 1, {}).line(), cut = loggedTest(today, 10, 3, "右", 5, {2}).line();
    // PC 3: yesterday's 雨, today's 一, and a last line cut off in the middle by a failed write.
    writeLog(drive, 3, resultLogHeader() + yesterday + first + cut.substr(0, cut.size() / 2));
    // PC 4: a line of today damaged by hand among two good ones; damaged lines of another day
    // (not this range's) and one without a readable date (noted in every range, apart).
    writeLog(drive, 4, resultLogHeader() + loggedTest(today, 10, 4, "右", 5, {2}).line() + today.text() +
                           " 10:00,4,右\r\n" + "2026-12-18 10:00,4,右\r\n" + dayBefore(today).text() + " 10:00:00,4\r\n" +
                           "?? damaged\r\n" + loggedTest(today, 10, 4, "右", 5, {}).line());
    // PC 6: kanji fields that are no kanji of the curriculum: bytes that are no CP932
    // character, a NUL, a log saved again as UTF-8 (右 as three bytes, 荳 as CP932 reads
    // part of 一), and a 記録もれ past its bound; none is a test, each a damaged line of today.
    const std::string stamp = today.text() + " 10:00:00,6,";
    writeLog(drive, 6, resultLogHeader() + stamp + "\x81,5,,0\r\n" + stamp + "\xff\xfe,5,,0\r\n" + stamp +
                           std::string("\0\0", 2) + ",5,,0\r\n" + stamp + "\xe5\x8f\xb3,5,,0\r\n" + stamp + "荳"_sj +
                           ",5,,0\r\n" + stamp + "右"_sj + ",5,,999999999\r\n");
    // PC 5: its log is a link, which the report does not follow.
    fs::create_directories(drive.log(5).parent_path());
    fs::create_symlink(drive.log(3), drive.log(5));

    const ReportRun report = runReport(drive.root(), {"--drive", "Q"}, outputFolder("notes"));
    ASSERT_EQ(report.status, 0) << report.errors;
    EXPECT_EQ(csvRows(report.csv)[0], (std::vector<std::string>{"筆順のまとめ", today.text(), today.text(), "Q:", "検査", "3"}));
    // PC 4 tested 右 twice: it counts once, as missing stroke 2, and not as clean.
    EXPECT_EQ(csvBlock(report.csv, "漢字"), (Rows{kanjiRow("一", 1, 1, 1, 1, {}), kanjiRow("右", 5, 1, 0, 2, {{2, 1}})}));
    EXPECT_EQ(csvBlock(report.csv, "注意"),
              (Rows{{"途中で切れた行", "3", "1"},
                    {"読めない行", "4", "1"},
                    {"日付の読めない行", "4", "1"},
                    {"読めないログ（番号）", "5", "75"},
                    {"読めない行", "6", "6"}}));
    EXPECT_EQ(firstColumn(csvBlock(report.csv, "検査のないパソコン")), untestedBut({3, 4}));
    const std::string page = withoutBlanks(report.pageText);
    EXPECT_EQ(page.find("\xEF\xBF\xBD"), std::string::npos) << "no U+FFFD on the page";
    for (const char* text : {"3番途中で切れた行1行", "4番読めない行1行日付の読めない行1行", "5番ログを読めません（番号75）", "6番読めない行6行"})
        EXPECT_NE(page.find(text), std::string::npos) << text << "\n" << report.pageText;
    EXPECT_NE(report.errors.find("the log of PC 5 was not read"), std::string::npos) << report.errors;
    fs::remove_all(outputFolder("notes"));
}

// A line marking strokes its kanji does not have (a forged "右,24,…" where 右 has 5 strokes in
// the curriculum): the report counts strokes 1 to 5 only, as for the line "右,5,…" of the same
// test, and its messages say which PC's log marked what, once.
TEST(LessonReport, StrokesBeyondTheKanjisOwnCountNowhereAndAreNotedOnce) {
    const LogDate today = LogDate::today();
    std::vector<int> forgedStrokes{2};
    for (int s = 6; s <= 24; ++s) forgedStrokes.push_back(s);
    const auto reportOf = [&](const std::string& name, int strokeCount, const std::vector<int>& wrong) {
        LessonDrive drive;
        // PC 7 tested 右 twice with the line given; PC 3 once, clean.
        writeLog(drive, 7, resultLogHeader() + loggedTest(today, 10, 7, "右", strokeCount, wrong).line() +
                               loggedTest(today, 11, 7, "右", strokeCount, wrong).line());
        writeLog(drive, 3, resultLogHeader() + loggedTest(today, 10, 3, "右", 5, {}).line());
        ReportRun report = runReport(drive.root(), {"--drive", "Q"}, outputFolder(name));
        fs::remove_all(outputFolder(name));
        return report;
    };
    const ReportRun forged = reportOf("forged", 24, forgedStrokes);
    const ReportRun fair = reportOf("fair", 5, {2});
    ASSERT_EQ(forged.status, 0) << forged.errors;
    ASSERT_EQ(fair.status, 0) << fair.errors;
    EXPECT_EQ(csvBlock(forged.csv, "漢字"), (Rows{kanjiRow("右", 5, 2, 1, 3, {{2, 1}})}));
    EXPECT_EQ(forged.csv, fair.csv);
    EXPECT_EQ(forged.pageText, fair.pageText);
    const std::string note = "mojitan-report: the log of PC 7 marks strokes 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 "
                             "21 22 23 24 of 右, beyond its 5 strokes: they are not counted\n";
    EXPECT_NE(forged.errors.find(note), std::string::npos) << forged.errors;
    EXPECT_EQ(forged.errors.find(note), forged.errors.rfind(note)) << "once for the PC's kanji: " << forged.errors;
    EXPECT_EQ(fair.errors.find("beyond"), std::string::npos) << fair.errors;
}

TEST(LessonReport, ALogFolderThatIsAFileIsNotedWithItsCodeNotTakenForNoTests) {
    LessonDrive drive;
    fs::create_directories(drive.q() / "mjtn");
    std::ofstream(drive.q() / "mjtn" / "log") << "not a folder";
    const ReportRun report = runReport(drive.root(), {"--drive", "Q"}, outputFolder("log-file"));
    ASSERT_EQ(report.status, 0) << report.errors;
    EXPECT_EQ(csvBlock(report.csv, "注意"), (Rows{{"ログのフォルダーを使えません（番号）", "", "75"}}));
    EXPECT_NE(withoutBlanks(report.pageText).find("ログのフォルダー（mjtn\\log）を使えません（番号75）"), std::string::npos)
        << report.pageText;
    fs::remove_all(outputFolder("log-file"));
}

TEST(LessonReport, FortyPcsOfFiftyLinesEachAreCountedForTheDaysAsked) {
    LessonDrive drive;
    // Five days of ten tests on every PC: 一 右 雨 in turn. PCs 1–10 miss 右's stroke 2 on the
    // 15th, PCs 11–13 miss 雨's stroke 8 on the 16th, PC 40 misses 右's stroke 5 on the 14th.
    const std::vector<std::pair<std::string, int>> kanji = {{"一", 1}, {"右", 5}, {"雨", 8}};
    for (int pc = 1; pc <= 40; ++pc) {
        std::string bytes = resultLogHeader();
        for (int day = 14; day <= 18; ++day) {
            for (int j = 0; j < 10; ++j) {
                // Ten tests in turn give 一 four times (j = 0, 3, 6, 9) and 右 and 雨 three times
                // each.
                const auto& [name, strokes] = kanji[static_cast<std::size_t>(j % 3)];
                std::vector<int> wrong;
                // Just the day's first 右 is missed and the two later ones are clean, yet the PC
                // must not count as clean for 右.
                if (j == 1 && day == 15 && pc <= 10) wrong = {2};
                if (j == 2 && day == 16 && pc >= 11 && pc <= 13) wrong = {8};
                if (j == 1 && day == 14 && pc == 40) wrong = {5};
                // Lines of one day with the same kanji and no miss are built from identical
                // arguments, so the totals below also show that equal lines are not merged.
                bytes += loggedTest({2026, 12, day}, 10, pc, name, strokes, wrong).line();
            }
        }
        writeLog(drive, pc, bytes);
    }
    const ReportRun report =
        runReport(drive.root(), {"--drive", "Q", "--from", "2026-12-15", "--to", "2026-12-16"}, outputFolder("room"));
    ASSERT_EQ(report.status, 0) << report.errors;
    // Both end dates count: 2 days × 10 tests × 40 PCs. By kanji that is 320 for 一 (4 × 2 × 40)
    // and 240 each for 右 and 雨.
    EXPECT_EQ(csvRows(report.csv)[0][5], "800");
    EXPECT_EQ(csvBlock(report.csv, "漢字"), (Rows{kanjiRow("一", 1, 40, 40, 320, {}),
                                                kanjiRow("右", 5, 40, 30, 240, {{2, 10}}),
                                                kanjiRow("雨", 8, 40, 37, 240, {{8, 3}})}));
    EXPECT_EQ(csvBlock(report.csv, "まちがえの多い筆順"), (Rows{{"1", "右", "2", "10"}, {"2", "雨", "8", "3"}}));
    EXPECT_TRUE(csvBlock(report.csv, "検査のないパソコン").empty());
    EXPECT_EQ(csvBlock(report.csv, "パソコン").size(), 40u);
    EXPECT_NE(withoutBlanks(report.pageText).find("検査のないパソコンなし"), std::string::npos);
    fs::remove_all(outputFolder("room"));
}

TEST(ReportCommand, RefusesABadCommandLineOrAMissingDriveAndWritesNothing) {
    LessonDrive drive;
    struct Case {
        std::vector<std::string> arguments;
        int status;
        const char* says;
    };
    // Status 2 stands for a command line that is refused, status 1 for a valid one whose drive has
    // no folder. The fixture creates just q, so R is missing. runReport adds --output after these
    // arguments, so even the empty case has one.
    const Case cases[] = {
        {{}, 2, "--drive is missing"},
        {{"--drive", "QQ"}, 2, "not a drive letter"},
        {{"--drive", "Q", "--from", "2026-02-30"}, 2, "not a date of the form YYYY-MM-DD"},
        {{"--drive", "Q", "--from", "2026-12-10", "--to", "2026-12-01"}, 2, "lies after --to"},
        {{"--drive", "Q", "--copies", "2"}, 2, "unknown argument --copies"},
        {{"--drive", "Q", "--drive", "R"}, 2, "--drive given twice"},
        {{"--drive", "R"}, 1, "drive R: has no folder"},
    };
    for (const Case& c : cases) {
        const fs::path folder = outputFolder("refused");
        const ReportRun report = runReport(drive.root(), c.arguments, folder);
        EXPECT_EQ(report.status, c.status) << c.says;
        EXPECT_NE(report.errors.find(c.says), std::string::npos) << report.errors;
        EXPECT_FALSE(fs::exists(report.pdf)) << c.says;
        EXPECT_TRUE(report.csv.empty()) << c.says;
        // The next case uses the same folder, and a file left over from this one would spoil its
        // check that nothing was written.
        fs::remove_all(folder);
    }
    // Here the file given to --output itself ends in .csv, the name the CSV beside a PDF would
    // get.
    const ReportRun csvAsPdf = runReport(drive.root(), {"--drive", "Q"}, outputFolder("refused"), "report.csv");
    EXPECT_EQ(csvAsPdf.status, 2);
    EXPECT_NE(csvAsPdf.errors.find("names the PDF"), std::string::npos) << csvAsPdf.errors;
    fs::remove_all(outputFolder("refused"));
}

// The report takes the drive and its root of this PC's settings: a bad value of either stops
// it with the file and the line; a bad value of a key only the pupil program uses is noted and
// the report is made.
TEST(ReportCommand, RefusesOnlyTheSettingsItUses) {
    LessonDrive drive;
    struct Case {
        const char* settings;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {"judging = nonsense\n", 0, "no-settings.conf:1: judging must be part or strict (a setting this program does not use"},
        {"# room 2\npc = 41\n", 0, "no-settings.conf:2: pc must be a number 1-40 (a setting this program does not use"},
        {"drive = QQ\n", 1, "no-settings.conf:1: drive must be one letter A-Z"},
        {"drive_root = drives\n", 1, "no-settings.conf:1: drive_root must be an absolute folder"},
        {"judging = nonsense\ndrives = Q\n", 1, "no-settings.conf:2: unknown setting"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        const fs::path folder = outputFolder("settings");
        const ReportRun report = runReport(drive.root(), {"--drive", "Q"}, folder, "report.pdf", c.settings);
        EXPECT_EQ(report.status, c.status) << report.errors;
        EXPECT_NE(report.errors.find(c.says), std::string::npos) << report.errors;
        EXPECT_EQ(fs::exists(report.pdf), c.status == 0);
        fs::remove_all(folder);
    }
}

TEST(ReportCommand, ARelativeOutputFileIsMeantInTheFolderTheLauncherWasCalledFrom) {
    LessonDrive drive;
    const fs::path caller = outputFolder("caller");
    fs::create_directories(caller);
    std::ofstream{caller / "no-settings.conf"};
    const std::string command = "cd '" + (buildFolder() / "data").string() + "' && MOJITAN_CONFIG='" +
                                (caller / "no-settings.conf").string() + "' " +
                                "MOJITAN_CALLER_FOLDER='" + caller.string() + "' MOJITAN_DRIVE_ROOT='" +
                                drive.root().string() + "' '" + (buildFolder() / "bin" / "mojitan-report").string() +
                                "' --drive Q --output week.pdf 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_TRUE(fs::exists(caller / "week.pdf"));
    EXPECT_TRUE(fs::exists(caller / "week.csv"));
    EXPECT_FALSE(fs::exists(buildFolder() / "data" / "week.pdf")) << "not in the curriculum folder";
    fs::remove_all(caller);
}

} // namespace
} // namespace mojitan::report::testing
