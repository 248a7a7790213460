// The practice-sheet program on a scripted screen over a class folder of the test's own: the
// teacher's category and kanji screens with this program's buttons, the sheet screen, a
// print and a saved file, and failures that send the teacher back to the category screen.

#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include "shared/records/result_log.h"
#include "shared/screen/typeface.h"
#include "tests/print/print_fixture.h"
#include "tests/teacher/teacher_fixture.h"

namespace mojitan::testing {
namespace {

const Rgb DARK_BLUE = paletteColour(2), BLUE = paletteColour(3), TEAL = paletteColour(10),
          YELLOW = paletteColour(13);

// The pages of a PDF as cairo writes them: one page object each.
int pagesIn(const std::string& pdf) {
    const std::regex page(R"(/Type\s*/Page[^s])");
    return static_cast<int>(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
}

// Pixels other than the dark blue background: ink of text drawn on it, anti-aliased.
int inkOnBlue(const Surface& s, int x1, int y1, int x2, int y2) {
    return (x2 - x1 + 1) * (y2 - y1 + 1) - countColour(s, x1, y1, x2, y2, DARK_BLUE);
}

// Whether the picture shows the teacher's category screen: its grid area and its prompt.
bool showsCategoryScreen(const Surface& s) {
    return countColour(s, 101, 151, 399, 199, BLUE) > 10000 && countColour(s, 80, 60, 700, 95, YELLOW) > 200;
}

// One kanji, then the whole category, each printed from the sheet screen; the sheet screen
// stays up after a print and says what was sent.
TEST(PrintFlow, OneKanjiAndThenTheWholeCategoryArePrintedAsOneJobEach) {
    ClassFolder share({{"右", 5}, {"左", 5}, {"森", 12}, {"競", 20}, {"一", 1}});
    Script script;
    script.at(100);
    clickCategory(script, 1).wait(150).snapshot(snapshotPath("print-kanji-screen.png"));
    clickKanji(script, 2).wait(150);
    clickOn(script, print::PRINT_BUTTON).wait(300).snapshot(snapshotPath("print-sheet-screen.png"));
    clickOn(script, print::BACK_BUTTON).wait(150);
    clickOn(script, print::WHOLE_CATEGORY_BUTTON).wait(150);
    const double wholeUp = script.cursorMs();
    clickOn(script, print::PRINT_BUTTON).wait(300);
    const double printed = script.cursorMs();
    script.at(printed + 100).close();
    PrintRun run(std::move(script));
    auto sheetScreen = run.backend->pictureAt(wholeUp), afterPrint = run.backend->pictureAt(printed);
    KeptDocumentsPrinter printer;
    EXPECT_EQ(run.run(printer), std::nullopt);

    ASSERT_EQ(printer.documents.size(), 2u);
    EXPECT_EQ(printer.documents[0].title, "筆順プリント テスト 左");
    EXPECT_EQ(pagesIn(printer.documents[0].pdf), 1);
    EXPECT_EQ(printer.documents[1].title, "筆順プリント テスト");
    // Four blocks of one line of build-up fit a page, three when one of them wraps: 競 has 20
    // strokes, so 右 左 森 競 cannot share a page and 一 goes with 競.
    EXPECT_EQ(pagesIn(printer.documents[1].pdf), 2);
    EXPECT_EQ(printer.connects, 2);

    // The sheet screen: its buttons in their places, nothing in the message area yet.
    for (const print::Button& b : {print::PRINT_BUTTON, print::SAVE_BUTTON, print::BACK_BUTTON, print::REPORT_BUTTON})
        EXPECT_GT(countColour(*sheetScreen, b.left + 1, b.top + 1, b.right - 1, b.bottom - 1, TEAL), 8000);
    EXPECT_TRUE(sameMessageArea(*sheetScreen, messageAreaWith({}, 15)));
    EXPECT_TRUE(sameMessageArea(*afterPrint, messageAreaWith({"既定のプリンターに送りました（2ページ）。"_sj}, 13)));
}

// 保存 writes a file of its own in the documents folder each time, never over another, and
// the screen names it.
TEST(PrintFlow, ThePdfIsSavedUnderANewNameInTheDocumentsFolderAndTheScreenNamesIt) {
    ClassFolder share({{"右", 5}, {"左", 5}});
    const std::filesystem::path home = share.folder().path() / "home", documents = home / "書類";
    std::filesystem::create_directories(documents);
    share.folder().write("home/.config/user-dirs.dirs", "# the desktop's folders\nXDG_DOCUMENTS_DIR=\"$HOME/書類\"\n");
    share.folder().write("home/書類/筆順プリント_テスト_右.pdf", "a sheet of last week");
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");

    Script script;
    script.at(100);
    clickCategory(script, 1).wait(150);
    clickKanji(script, 1).wait(150);
    clickOn(script, print::SAVE_BUTTON).wait(300);
    const double saved = script.cursorMs();
    script.at(saved + 100).close();
    PrintRun run(std::move(script));
    auto screen = run.backend->pictureAt(saved);
    KeptDocumentsPrinter printer;
    EXPECT_EQ(run.run(printer), std::nullopt);

    EXPECT_EQ(TempFolder::read(documents / "筆順プリント_テスト_右.pdf"), "a sheet of last week");
    const std::filesystem::path file = documents / "筆順プリント_テスト_右 (2).pdf";
    const std::string pdf = TempFolder::read(file);
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    EXPECT_EQ(pagesIn(pdf), 1);
    EXPECT_TRUE(printer.documents.empty());
    std::vector<std::string> lines{"保存しました："_sj};
    for (const std::string& line : print::cp932Lines(file.string(), print::MESSAGE_COLUMNS)) lines.push_back(line);
    EXPECT_TRUE(sameMessageArea(*screen, messageAreaWith(lines, 13)));
}

TEST(PrintFlow, ThePressesBesideTheButtonsAndOnEmptyCellsChooseNothing) {
    ClassFolder share({{"右", 5}});
    Script script;
    script.at(100);
    clickCategory(script, 1).wait(150);
    script.moveTo(print::WHOLE_CATEGORY_BUTTON.left, 120).click().wait(100);  // its left edge
    clickKanji(script, 2).wait(100);                                           // an empty cell
    const double stillKanjiScreen = script.cursorMs();
    clickOn(script, print::OTHER_CATEGORY_BUTTON).wait(150);
    const double categories = script.cursorMs();
    clickCategory(script, 1).wait(150);
    clickKanji(script, 1).wait(150);
    script.moveTo(print::PRINT_BUTTON.right, 320).click().wait(100);  // its right edge
    script.moveTo(print::REPORT_BUTTON.left, 410).click().wait(100);  // the report button's left edge
    const double stillSheetScreen = script.cursorMs();
    script.at(stillSheetScreen + 100).close();
    PrintRun run(std::move(script));
    auto kanjiScreen = run.backend->pictureAt(stillKanjiScreen), categoryScreen = run.backend->pictureAt(categories),
         sheetScreen = run.backend->pictureAt(stillSheetScreen);
    KeptDocumentsPrinter printer;
    EXPECT_EQ(run.run(printer), std::nullopt);
    EXPECT_GT(countColour(*kanjiScreen, 300, 102, 480, 533, paletteColour(8)), 30000) << "still on the kanji screen";
    EXPECT_TRUE(showsCategoryScreen(*categoryScreen));
    EXPECT_GT(countColour(*sheetScreen, 101, 291, 369, 349, TEAL), 8000) << "still on the sheet screen";
    EXPECT_EQ(countColour(*sheetScreen, 0, 450, 799, 599, DARK_BLUE), 800 * 150) << "no other screen over it";
    EXPECT_TRUE(printer.documents.empty());
    EXPECT_EQ(printer.connects, 0);
}

// A failure is reported as the teacher program reports it, with a line saying what went
// wrong; after a key the category screen is back, and the next try goes through. The sheets
// and today's lesson report fail alike.
TEST(PrintFailures, AreReportedAndAKeyLeadsBackToTheCategoryScreen) {
    using Spoil = std::function<void(const ClassFolder&, KeptDocumentsPrinter&)>;
    struct Case {
        const char* name;
        Spoil spoil, mend;
        std::vector<const print::Button*> buttons;  // pressed from the sheet screen on
        int code;
        const char* utf8Words;
        const char* savedFile;  // what the try after the report saves, or nullptr: it prints
    };
    const Spoil noPrinter = [](const ClassFolder&, KeptDocumentsPrinter& p) { p.available = false; };
    const Spoil printerBack = [](const ClassFolder&, KeptDocumentsPrinter& p) { p.available = p.accepting = true; };
    const Spoil refusing = [](const ClassFolder&, KeptDocumentsPrinter& p) { p.accepting = false; };
    const Spoil noHome = [](const ClassFolder& f, KeptDocumentsPrinter&) {
        ::setenv("HOME", (f.folder().path() / "gone").c_str(), 1);
    };
    const Spoil home = [](const ClassFolder& f, KeptDocumentsPrinter&) { ::setenv("HOME", f.folder().path().c_str(), 1); };
    const Spoil noDrive = [](const ClassFolder& f, KeptDocumentsPrinter&) {
        std::filesystem::rename(f.folder().path() / "drives" / "q", f.folder().path() / "drives" / "q-away");
    };
    const Spoil drive = [](const ClassFolder& f, KeptDocumentsPrinter&) {
        std::filesystem::rename(f.folder().path() / "drives" / "q-away", f.folder().path() / "drives" / "q");
    };
    const std::string reportFile = "今日のまとめ_" + LogDate::today().text() + ".pdf";
    const std::vector<Case> cases = {
        {"no default printer", noPrinter, printerBack, {&print::PRINT_BUTTON}, 72, "既定のプリンターが見つかりません。",
         nullptr},
        {"a refused job", refusing, printerBack, {&print::PRINT_BUTTON}, 27, "プリンターが印刷を受け付けませんでした。",
         nullptr},
        {"no home folder to save in", noHome, home, {&print::SAVE_BUTTON}, 63, "ＰＤＦのファイルを保存できませんでした。",
         "筆順プリント_テスト_右.pdf"},
        {"no stroke data",
         [](const ClassFolder& f, KeptDocumentsPrinter&) { std::filesystem::remove(f.folder().path() / "漢字データ" / "右.txt"); },
         [](const ClassFolder& f, KeptDocumentsPrinter&) { f.folder().write("漢字データ/右.txt", strokeDataFor(5)); },
         {}, 63, "漢字のデータを読めませんでした。", nullptr},
        {"the report without a default printer", noPrinter, printerBack, {&print::REPORT_BUTTON, &print::PRINT_BUTTON},
         72, "既定のプリンターが見つかりません。", nullptr},
        {"the report refused", refusing, printerBack, {&print::REPORT_BUTTON, &print::PRINT_BUTTON}, 27,
         "プリンターが印刷を受け付けませんでした。", nullptr},
        {"the report with no home folder to save in", noHome, home, {&print::REPORT_BUTTON, &print::SAVE_BUTTON}, 63,
         "まとめのファイルを保存できませんでした。", reportFile.c_str()},
        {"the report on a drive that is not there", noDrive, drive, {&print::REPORT_BUTTON, &print::PRINT_BUTTON}, 72,
         "記録のドライブが見つかりません。", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClassFolder share({{"右", 5}});
        ::unsetenv("XDG_CONFIG_HOME");
        ::setenv("HOME", share.folder().path().c_str(), 1);
        KeptDocumentsPrinter printer;
        c.spoil(share, printer);
        Script script;
        script.at(100);
        clickCategory(script, 1).wait(150);
        clickKanji(script, 1).wait(150);
        for (const print::Button* button : c.buttons) clickOn(script, *button).wait(300);
        const double reported = script.cursorMs();
        script.key().wait(200);
        const double back = script.cursorMs();
        clickCategory(script, 1).wait(150);
        clickKanji(script, 1).wait(150);
        if (c.buttons.empty()) clickOn(script, print::PRINT_BUTTON).wait(300);
        for (const print::Button* button : c.buttons) clickOn(script, *button).wait(300);
        script.close();
        PrintRun run(std::move(script));
        auto report = run.backend->pictureAt(reported), categoryScreen = run.backend->pictureAt(back);
        run.backend->at(back, [&] { c.mend(share, printer); });
        ::testing::internal::CaptureStderr();
        const std::optional<int> status = run.run(printer, SHARE_DRIVE);
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, std::nullopt) << "the program goes on until the window is closed";
        EXPECT_NE(log.find("mojitan-print: failure " + std::to_string(c.code) + " "), std::string::npos) << log;
        // The words on row 8, the report on row 10 (code, then the step a print zone on), the
        // halt notice on rows 12 and 13.
        Surface words = *report;
        words.fillBox(90, 144, 799, 161, 2);
        words.drawText(90, 144, toCp932(c.utf8Words), 1, 1, 15, Typeface::programTypeface());
        for (int y = 144; y <= 161; ++y)
            for (int x = 90; x < 800; ++x)
                if (!(words.pixel(x, y) == report->pixel(x, y))) {
                    ADD_FAILURE() << "row 8 differs at (" << x << ", " << y << ")";
                    y = 162;
                    break;
                }
        EXPECT_EQ(countColour(*report, 0, 0, 799, 143, DARK_BLUE), 800 * 144) << "a screen of its own";
        EXPECT_EQ(inkOnBlue(*report, 0, 180, 89, 197), 0) << "nothing left of column 10";
        EXPECT_GT(inkOnBlue(*report, 90, 180, 125, 197), 10) << "the code from column 10";
        EXPECT_EQ(inkOnBlue(*report, 126, 180, 251, 197), 0) << "then the rest of the print zone";
        EXPECT_GT(inkOnBlue(*report, 9 * 28, 180, 9 * 28 + 40, 197), 10) << "the step from column 28";
        EXPECT_GT(inkOnBlue(*report, 0, 18 * 12, 799, 18 * 13 + 17), 100) << "the notice";
        if (std::string_view(c.name) == "no default printer") report->writePng(snapshotPath("print-failure-report.png"));
        if (std::string_view(c.name) == "the report on a drive that is not there")
            report->writePng(snapshotPath("print-report-failure.png"));

        EXPECT_TRUE(showsCategoryScreen(*categoryScreen));
        if (c.savedFile)
            EXPECT_TRUE(std::filesystem::exists(share.folder().path() / c.savedFile));
        else
            EXPECT_EQ(printer.documents.size(), 1u) << "the try after the report went through";
    }
}

TEST(PrintFailures, WithoutACategoryListThereIsNoScreenToGoBackToAndAKeyEndsTheProgram) {
    ClassFolder share({{"右", 5}});
    std::filesystem::remove(share.folder().path() / "種類.txt");
    Script script;
    script.at(500).key().at(1000).close();
    PrintRun run(std::move(script));
    KeptDocumentsPrinter printer;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run.run(printer), std::optional<int>(1));
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("mojitan-print: failure 63 "), std::string::npos) << log;
    EXPECT_LT(run.backend->nowMs(), 1000);
}

} // namespace
} // namespace mojitan::testing
