// Today's lesson report from the practice-sheet program's sheet screen, on a scripted screen
// over a class folder and share of the test's own: the logs of the share read for today, the
// report screen, the pages on the printer or the PDF and its CSV in the documents folder, the
// drive taken from the PC's setting or asked on the teacher program's drive screen.

#include <gtest/gtest.h>

#include "report/report_table.h"
#include "shared/records/result_log.h"
#include "shared/screen/typeface.h"
#include "tests/print/print_fixture.h"
#include "tests/teacher/teacher_fixture.h"

namespace mojitan::testing {
namespace {

const Rgb DARK_BLUE = paletteColour(2), TEAL = paletteColour(10);

// Five tests of today on PCs 7 and 12 (PC 7 missed stroke 2 of 左), and one of PC 3 from
// yesterday that today's report leaves out.
void writeLessonLogs() {
    const LogDate today = LogDate::today();
    LogDate yesterday = today;
    yesterday.day -= 1;
    if (yesterday.day == 0) yesterday = {today.year - 1, 12, 31};  // far enough back for the range
    auto test = [](const LogDate& date, int pc, const char* utf8Kanji, std::vector<int> wrong) {
        LoggedTest t;
        t.date = date;
        t.time = {10, 15, 0};
        t.pc = pc;
        t.kanji = toCp932(utf8Kanji);
        t.strokeCount = 5;
        t.wrongStrokes = std::move(wrong);
        appendResultLog(std::string(1, SHARE_DRIVE), t);
    };
    test(yesterday, 3, "右", {});
    test(today, 7, "右", {});
    test(today, 7, "左", {2});
    test(today, 12, "右", {});
    test(today, 7, "右", {});
    test(today, 12, "左", {});
}

// Whether two pictures agree on a rectangle.
bool sameArea(const Surface& a, const Surface& b, int x1, int y1, int x2, int y2) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (!(a.pixel(x, y) == b.pixel(x, y))) return false;
    return true;
}

// The report screen's line of figures as it must read.
Surface figuresLine(const std::string& utf8) {
    Surface expected;
    expected.fillBox(0, 0, 799, 599, 2);
    expected.drawText(100, 210, toCp932(utf8), 2, 2, 15, Typeface::programTypeface());
    return expected;
}

// The CSV's first row and the rows of the two kanji: what today's five tests add up to.
void expectTodaysFigures(const std::string& cp932Csv) {
    const std::string csv = cp932ToUtf8(cp932Csv);
    const std::string today = LogDate::today().text();
    EXPECT_EQ(csv.substr(0, csv.find("\r\n")), "筆順のまとめ," + today + "," + today + ",Q:,検査,5");
    EXPECT_NE(csv.find("\r\n右,5,2,2,3,0,0,0,0,0,"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\r\n左,5,2,1,2,0,1,0,0,0,"), std::string::npos) << csv;
}

struct ReportScreens {
    double reportScreen, afterAction, sheetScreenAgain;
};

// Category, kanji 1, then 今日のまとめ; `onDriveScreen` runs where the drive screen would be
// up; then `action` on the report screen and もどる.
ReportScreens scriptReport(Script& script, const print::Button& action, const std::function<void()>& onDriveScreen = {}) {
    ReportScreens at{};
    script.at(100);
    clickCategory(script, 1).wait(150);
    clickKanji(script, 1).wait(150);
    clickOn(script, print::REPORT_BUTTON).wait(200);
    if (onDriveScreen) onDriveScreen();
    at.reportScreen = script.cursorMs();
    clickOn(script, action).wait(300);
    at.afterAction = script.cursorMs();
    clickOn(script, print::BACK_BUTTON).wait(150);
    at.sheetScreenAgain = script.cursorMs();
    return at;
}

TEST(TodaysReport, IsReadFromTheDriveOfThePcsSettingAndPrinted) {
    ClassFolder share({{"右", 5}, {"左", 5}});
    writeLessonLogs();
    Script script;
    const ReportScreens at = scriptReport(script, print::PRINT_BUTTON);
    script.at(at.sheetScreenAgain + 100).close();
    PrintRun run(std::move(script));
    auto reportScreen = run.backend->pictureAt(at.reportScreen), printed = run.backend->pictureAt(at.afterAction),
         sheetScreen = run.backend->pictureAt(at.sheetScreenAgain);
    KeptDocumentsPrinter printer;
    EXPECT_EQ(run.run(printer, SHARE_DRIVE), std::nullopt);

    ASSERT_EQ(printer.documents.size(), 1u);
    const std::string today = LogDate::today().text();
    EXPECT_EQ(printer.documents[0].title, "筆順のまとめ " + today + " - " + today);
    EXPECT_EQ(printer.documents[0].pdf.substr(0, 5), "%PDF-");
    EXPECT_EQ(printer.connects, 1);

    reportScreen->writePng(snapshotPath("print-report-screen.png"));
    EXPECT_TRUE(sameArea(*reportScreen, figuresLine("検査　5回（2台）"), 0, 200, 799, 260)) << "today's tests only";
    for (const print::Button& b : {print::PRINT_BUTTON, print::SAVE_BUTTON, print::BACK_BUTTON})
        EXPECT_GT(countColour(*reportScreen, b.left + 1, b.top + 1, b.right - 1, b.bottom - 1, TEAL), 8000);
    EXPECT_EQ(countColour(*reportScreen, 430, 380, 700, 440, DARK_BLUE), 271 * 61) << "no report button on it";
    EXPECT_TRUE(sameMessageArea(*printed, messageAreaWith({"既定のプリンターに送りました。"_sj}, 13)));
    EXPECT_GT(countColour(*sheetScreen, print::REPORT_BUTTON.left + 1, print::REPORT_BUTTON.top + 1,
                          print::REPORT_BUTTON.right - 1, print::REPORT_BUTTON.bottom - 1, TEAL),
              8000)
        << "もどる leads back to the sheet screen";
}

// Two machines set to PC 7 today: the report screen says so above its buttons, in Japanese,
// naming both.
TEST(TodaysReport, WarnsOfAPcNumberThatTwoMachinesUsed) {
    ClassFolder share({{"右", 5}, {"左", 5}});
    for (const char* host : {"room2-a", "room2-b"}) {
        LoggedTest t = LoggedTest::now();
        t.pc = 7;
        t.kanji = "右"_sj;
        t.strokeCount = 5;
        t.host = host;
        appendResultLog(std::string(1, SHARE_DRIVE), t);
    }
    Script script;
    const ReportScreens at = scriptReport(script, print::BACK_BUTTON);
    script.at(at.sheetScreenAgain + 100).close();
    PrintRun run(std::move(script));
    auto reportScreen = run.backend->pictureAt(at.reportScreen);
    KeptDocumentsPrinter printer;
    EXPECT_EQ(run.run(printer, SHARE_DRIVE), std::nullopt);
    Surface expected;
    expected.fillBox(0, 0, 799, 599, 2);
    expected.drawText(80, 250, "注意　7番を2台のパソコンで使っています（room2-a、room2-b）"_sj, 1, 1, 15,
                      Typeface::programTypeface());
    EXPECT_TRUE(sameArea(*reportScreen, expected, 0, 250, 799, 250 + layout::CELL_HEIGHT - 1));
}

// Without a drive setting the teacher program's drive screen asks for it once; 保存 writes the
// PDF and its CSV under one new name each time and the screen names both.
TEST(TodaysReport, AsksForTheDriveWithoutASettingAndIsSavedAsPdfAndCsvUnderNewNames) {
    ClassFolder share({{"右", 5}, {"左", 5}});
    writeLessonLogs();
    const std::filesystem::path home = share.folder().path() / "home";
    std::filesystem::create_directories(home);
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    const std::string stem = "今日のまとめ_" + LogDate::today().text();
    share.folder().write("home/" + stem + ".csv", "an earlier CSV");

    Script script;
    double driveScreen = 0;
    const ReportScreens first = scriptReport(script, print::SAVE_BUTTON, [&] {
        script.wait(100);
        driveScreen = script.cursorMs();
        script.moveTo(250, 270).click().wait(200);  // Q:
    });
    // Again in the same round: the drive is not asked twice.
    clickOn(script, print::REPORT_BUTTON).wait(200);
    const double secondReport = script.cursorMs();
    clickOn(script, print::SAVE_BUTTON).wait(300);
    const double savedAgain = script.cursorMs();
    script.at(savedAgain + 100).close();
    PrintRun run(std::move(script));
    auto drives = run.backend->pictureAt(driveScreen), saved = run.backend->pictureAt(first.afterAction),
         again = run.backend->pictureAt(secondReport);
    KeptDocumentsPrinter printer;
    EXPECT_EQ(run.run(printer), std::nullopt);

    EXPECT_GT(countColour(*drives, 0, 0, 799, 120, TEAL), 90000) << "the teacher program's drive screen";
    EXPECT_TRUE(sameArea(*again, figuresLine("検査　5回（2台）"), 0, 200, 799, 260)) << "the report screen at once";
    EXPECT_EQ(TempFolder::read(home / (stem + ".csv")), "an earlier CSV");
    EXPECT_FALSE(std::filesystem::exists(home / (stem + ".pdf"))) << "a name is taken for both files or for neither";
    for (const char* number : {" (2)", " (3)"}) {
        SCOPED_TRACE(number);
        EXPECT_EQ(TempFolder::read(home / (stem + number + ".pdf")).substr(0, 5), "%PDF-");
        expectTodaysFigures(TempFolder::read(home / (stem + number + ".csv")));
    }
    EXPECT_TRUE(printer.documents.empty());
    EXPECT_EQ(printer.connects, 0);

    saved->writePng(snapshotPath("print-report-saved.png"));
    // The message: 保存しました and both paths.
    std::vector<std::string> lines{"保存しました："_sj};
    for (const char* extension : {".pdf", ".csv"})
        for (const std::string& line :
             print::cp932Lines((home / (stem + " (2)" + extension)).string(), print::MESSAGE_COLUMNS))
            lines.push_back(line);
    EXPECT_TRUE(sameMessageArea(*saved, messageAreaWith(lines, 13)));
}

} // namespace
} // namespace mojitan::testing
