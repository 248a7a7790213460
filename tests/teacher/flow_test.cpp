// The teacher program's flow on a scripted screen: the selection screens' hot areas, the
// main loop's buttons in their order, every press a refresh, the correct-order view stepped
// by presses, and the failure report; and the same runs show the same pictures whether the
// waits poll or sleep until input comes.

#include <gtest/gtest.h>
#include <functional>
#include <tuple>

#include "shared/files/utf8_path.h"
#include "tests/support/frame_sequences.h"
#include "tests/teacher/teacher_fixture.h"
#include "tests/teacher/teacher_run.h"

namespace mojitan::testing {
namespace {

constexpr double TABLE_UP = 800;  // ms: the table of the first pick is drawn by then

const Rgb GREY = paletteColour(1), DARK_BLUE = paletteColour(2), BLUE = paletteColour(3),
          DARK_GREEN = paletteColour(8), TEAL = paletteColour(10), YELLOW = paletteColour(13),
          LIGHT_GREY = paletteColour(14);

// Mark cell of PC n, stroke s.
int markPixels(const Surface& s, int n, int stroke, Rgb colour) {
    return countColour(s, 13 + 18 * n, 551 - 20 * stroke, 29 + 18 * n, 569 - 20 * stroke, colour);
}
constexpr int MARK_CELL = 17 * 19;

TEST(TeacherFlow, APressAnywhereOnTheTableReadsTheRecordsAgain) {
    ClassFolder share({{"右", 5}});
    Script script;
    pickKanji(script, 100, 1).at(2000).moveTo(400, 300).click().at(3000).close();
    TeacherRun run(std::move(script));
    // A pupil saves while the table is up; the table shows it only after the press.
    run.backend->at(1500, [&] { share.writeRecord(7, "右", {2}); });
    auto before = run.backend->pictureAt(1900), after = run.backend->pictureAt(2900);
    KeptPagesPrinter printer;
    EXPECT_EQ(run.run(printer), std::nullopt);
    EXPECT_EQ(markPixels(*before, 7, 2, YELLOW), 0);
    EXPECT_EQ(countColour(*before, 13 + 18 * 7, 51, 29 + 18 * 7, 549, LIGHT_GREY), 17 * 499);
    EXPECT_EQ(markPixels(*after, 7, 2, YELLOW), MARK_CELL);
    EXPECT_EQ(countColour(*after, 13 + 18 * 7, 51, 29 + 18 * 7, 549, LIGHT_GREY), 0);
}

// Taps (press and release together) on the drive, category and kanji screens, on the table
// and on the correct order's button are taken as held clicks are; not kept, the first tap
// is already lost.
TEST(TeacherFlow, TapsWorkEveryScreenAsHeldClicksDo) {
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "kept" : "not kept");
        ClassFolder share({{"右", 5}});
        Script script;
        pickKanji(script, 100, 1, 0).at(2000).moveTo(400, 300).click(0).at(2500).moveTo(570, 15).click(0);
        script.at(3500).close();
        TeacherRun run(std::move(script));
        run.screen->setShortClicksKept(keep);
        run.backend->at(1500, [&] { share.writeRecord(7, "右", {2}); });
        auto table = run.backend->pictureAt(1400), refreshed = run.backend->pictureAt(2400),
             order = run.backend->pictureAt(3400);
        KeptPagesPrinter printer;
        EXPECT_EQ(run.run(printer), std::nullopt);
        if (!keep) {
            EXPECT_EQ(countColour(*table, 13 + 18 * 7, 51, 29 + 18 * 7, 549, LIGHT_GREY), 0) << "no table";
            continue;
        }
        EXPECT_EQ(countColour(*table, 13 + 18 * 7, 51, 29 + 18 * 7, 549, LIGHT_GREY), 17 * 499) << "the table";
        EXPECT_EQ(markPixels(*refreshed, 7, 2, YELLOW), MARK_CELL) << "read again on the tap";
        EXPECT_GT(countColour(*order, 200, 100, 560, 460, GREY), 1000) << "the correct order's model kanji";
    }
}

TEST(TeacherFlow, AHeldButtonRefreshesOverAndOver) {
    ClassFolder share({{"右", 5}});
    Script script;
    pickKanji(script, 100, 1).at(1000).moveTo(400, 300).press().at(3000).release().at(3500).close();
    TeacherRun run(std::move(script));
    run.backend->at(2000, [&] { share.writeRecord(3, "右", {1}); });
    std::vector<std::shared_ptr<Surface>> held;
    for (double ms = 2500; ms < 3000; ms += 10) held.push_back(run.backend->pictureAt(ms));
    KeptPagesPrinter printer;
    run.run(printer);
    // Whenever PC 3's column has been drawn since the record came, it shows the mark.
    bool shown = false;
    for (const auto& picture : held) shown = shown || markPixels(*picture, 3, 1, YELLOW) == MARK_CELL;
    EXPECT_TRUE(shown);
}

// Each column is drawn right after its PC's record was read: when the read of PC 20 fails,
// columns 1 to 19 are on the screen under the report and 20 to 40 are not.
TEST(TeacherFlow, EachColumnIsDrawnRightAfterItsRead) {
    ClassFolder share({{"右", 5}});
    std::filesystem::create_directories(share.recordFile(20));  // a folder where 20.dat should be
    Script script;
    pickKanji(script, 100, 1).at(1500).key().at(2000).close();
    TeacherRun run(std::move(script));
    auto report = run.backend->pictureAt(1400);
    KeptPagesPrinter printer;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run.run(printer), std::optional<int>(1));
    ::testing::internal::GetCapturedStderr();
    // Below the report's rows.
    for (int n = 1; n <= 40; ++n)
        EXPECT_EQ(countColour(*report, 13 + 18 * n, 300, 29 + 18 * n, 549, LIGHT_GREY), n < 20 ? 17 * 250 : 0) << "PC " << n;
}

// What a press at (x, 10) on the table does.
enum class Action { REFRESH, CORRECT_ORDER, OTHER_KANJI, PRINT };

Action actionOfPressAt(int x, int y) {
    ClassFolder share({{"右", 5}, {"左", 5}});
    Script script;
    pickKanji(script, 100, 1).at(1500).moveTo(x, y).click().at(2500).close();
    TeacherRun run(std::move(script));
    run.backend->at(1000, [&] { share.writeRecord(1, "右", {4}); });
    auto picture = run.backend->pictureAt(2400);
    KeptPagesPrinter printer;
    run.run(printer);
    if (!printer.pages.empty()) return Action::PRINT;
    // The kanji screen's caption box.
    if (countColour(*picture, 300, 70, 480, 100, TEAL) > 1000) return Action::OTHER_KANJI;
    // The model kanji drawn over the table in grey.
    if (countColour(*picture, 200, 100, 560, 460, GREY) > 1000) return Action::CORRECT_ORDER;
    // Otherwise the table again, read anew: PC 1's record written after the first pass.
    EXPECT_EQ(markPixels(*picture, 1, 4, YELLOW), MARK_CELL) << "no refresh at " << x << ", " << y;
    return Action::REFRESH;
}

TEST(TeacherFlow, TheButtonsAreTestedInTheirOrderAndTheFirstHitActs) {
    struct Case {
        int x, y;
        Action action;
    };
    const std::vector<Case> cases = {
        {525, 10, Action::REFRESH},       {526, 10, Action::CORRECT_ORDER}, {600, 27, Action::CORRECT_ORDER},
        {635, 10, Action::CORRECT_ORDER},  // between the boxes of 正しい筆順 and 別の漢字
        {640, 10, Action::CORRECT_ORDER}, {641, 10, Action::OTHER_KANJI},   {739, 10, Action::OTHER_KANJI},
        {740, 10, Action::REFRESH},       {741, 10, Action::PRINT},         {789, 20, Action::PRINT},
        {790, 10, Action::REFRESH},       {600, 5, Action::REFRESH},        {600, 28, Action::REFRESH},
        {400, 300, Action::REFRESH},
    };
    for (const Case& c : cases) EXPECT_EQ(actionOfPressAt(c.x, c.y), c.action) << "press at " << c.x << ", " << c.y;
}

TEST(TeacherFlow, AnotherKanjiStartsItsTableWithTotalsFromZero) {
    ClassFolder share({{"右", 5}, {"左", 5}});
    for (int pc = 1; pc <= 5; ++pc) share.writeRecord(pc, "右", {1});
    share.writeRecord(9, "左", {2});
    Script script;
    pickKanji(script, 100, 1).at(1500).moveTo(680, 15).click()
        .at(2000).moveTo(302 + 25 + 12, 105 + 12).click()  // the second kanji
        .at(3000).close();
    TeacherRun run(std::move(script));
    auto first = run.backend->pictureAt(1400), second = run.backend->pictureAt(2900);
    KeptPagesPrinter printer;
    run.run(printer);
    for (int pc = 1; pc <= 5; ++pc) EXPECT_EQ(markPixels(*first, pc, 1, YELLOW), MARK_CELL);
    for (int pc = 1; pc <= 5; ++pc) EXPECT_EQ(countColour(*second, 13 + 18 * pc, 51, 29 + 18 * pc, 549, LIGHT_GREY), 17 * 499);
    EXPECT_EQ(markPixels(*second, 9, 2, YELLOW), MARK_CELL);
    // The totals of the new kanji: one pupil on stroke 2, none on stroke 1. The totals column
    // reads the same as a table whose only record is PC 9's.
    ClassFolder alone({{"右", 5}, {"左", 5}});
    alone.writeRecord(9, "左", {2});
    Script direct;
    pickKanji(direct, 100, 2).at(1500).close();
    TeacherRun reference(std::move(direct));
    auto expected = reference.backend->pictureAt(1400);
    reference.run(printer);
    EXPECT_EQ(countColour(*second, 756, 51, 799, 549, YELLOW), countColour(*expected, 756, 51, 799, 549, YELLOW));
    for (int y = 51; y <= 549; ++y)
        for (int x = 756; x <= 799; ++x) ASSERT_EQ(second->pixel(x, y), expected->pixel(x, y)) << x << "," << y;
}

// A record flagging strokes the kanji does not have (右 has 5; a forged FF FF FF flags all 24):
// the table, its totals and the printout count strokes 1 to 5 only, exactly as a record of
// strokes 1 to 5 would, and the log says so once for the record, however many refreshes.
TEST(TeacherFlow, BitsBeyondTheKanjisStrokesCountNowhereAndAreNotedOnce) {
    struct Run {
        std::shared_ptr<Surface> table, refreshed;
        std::vector<std::string> printed;
        std::string log;
    };
    const auto session = [](const std::string& record7, const std::string& record9) {
        ClassFolder share({{"右", 5}});
        share.writeRecordBytes(7, record7);
        share.writeRecordBytes(9, record9);
        Script script;
        pickKanji(script, 100, 1).at(1500).moveTo(400, 300).click().at(2000).moveTo(400, 300).click();
        script.at(2500).moveTo(760, 15).click().at(3500).close();
        TeacherRun run(std::move(script));
        Run seen;
        seen.table = run.backend->pictureAt(1400);
        seen.refreshed = run.backend->pictureAt(2400);
        KeptPagesPrinter printer;
        ::testing::internal::CaptureStderr();
        run.run(printer);
        seen.log = ::testing::internal::GetCapturedStderr();
        if (!printer.pages.empty()) seen.printed = printer.pages[0].lines;
        return seen;
    };
    const std::string migi = "右"_sj;
    const Run forged = session("\xFF\xFF\xFF" + migi, std::string("\x40\x00\x80", 3) + migi);
    const Run fair = session(std::string("\xF8\x00\x00", 3) + migi, std::string("\x40\x00\x00", 3) + migi);
    for (const auto& [name, got, want] : {std::tuple{"the table", forged.table, fair.table},
                                          std::tuple{"the table refreshed", forged.refreshed, fair.refreshed}}) {
        SCOPED_TRACE(name);
        for (int s = 1; s <= 5; ++s) EXPECT_EQ(markPixels(*got, 7, s, YELLOW), MARK_CELL) << "stroke " << s;
        for (int s = 6; s <= 25; ++s) EXPECT_EQ(markPixels(*got, 7, s, YELLOW), 0) << "stroke " << s;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) ASSERT_EQ(got->pixel(x, y), want->pixel(x, y)) << x << "," << y;
    }
    ASSERT_EQ(forged.printed.size(), 51u);
    EXPECT_EQ(forged.printed, fair.printed) << "the printout and its totals";
    // Once per record: PC 7's (strokes 6 to 24) and PC 9's (stroke 17), not at each of the
    // four passes; the fair records are not noted.
    EXPECT_EQ(fair.log, "");
    const std::string pc7 = "the record of PC 7 (Q:\\mjtn\\7.dat) flags strokes 6 7 8 9 10 11 12 13 14 15 16 17 18 19 "
                            "20 21 22 23 24, beyond the 5 strokes of 右: they are not counted\n";
    const std::string pc9 = "the record of PC 9 (Q:\\mjtn\\9.dat) flags strokes 17, beyond the 5 strokes of 右";
    EXPECT_EQ(forged.log, "mojitan-teacher: " + pc7 + "mojitan-teacher: " + pc9 + ": they are not counted\n");
}

// The row band of stroke s across the window, as the correct-order view inverts it.
bool bandInverted(const Surface& shown, const Surface& table, int s) {
    for (int y = 550 - 20 * s; y <= 570 - 20 * s; ++y)
        for (int x = 5; x <= 795; ++x) {
            if (x >= 190 && x <= 570) continue;  // where the kanji and its strokes are painted
            const Rgb t = table.pixel(x, y);
            const Rgb want{static_cast<std::uint8_t>(t.r ^ DARK_BLUE.r), static_cast<std::uint8_t>(t.g ^ DARK_BLUE.g),
                           static_cast<std::uint8_t>(t.b ^ DARK_BLUE.b)};
            if (!(shown.pixel(x, y) == want)) return false;
        }
    return true;
}
bool bandAsInTable(const Surface& shown, const Surface& table, int s) {
    for (int y = 551 - 20 * s; y <= 569 - 20 * s; ++y)
        for (int x = 5; x <= 795; ++x) {
            if (x >= 190 && x <= 570) continue;
            if (!(shown.pixel(x, y) == table.pixel(x, y))) return false;
        }
    return true;
}

TEST(TeacherFlow, TheCorrectOrderTakesOnePressPerStrokeAndRestoresEachRow) {
    ClassFolder share({{"川", 3}});
    share.writeRecord(2, "川", {2});
    Script script;
    pickKanji(script, 100, 1).at(1500).moveTo(570, 15).click();
    // The press for stroke 2 held for two seconds: stroke 3 needs a release and a new press.
    script.at(2000).moveTo(400, 590).press().at(4000).release();
    script.at(5000).click().at(6000).click().at(7000).click().at(8000).close();
    TeacherRun run(std::move(script));
    auto table = run.backend->pictureAt(1400);
    auto stroke1 = run.backend->pictureAt(1900), stroke2 = run.backend->pictureAt(2500),
         stroke2Held = run.backend->pictureAt(3900), stroke3 = run.backend->pictureAt(5900),
         count = run.backend->pictureAt(6900), again = run.backend->pictureAt(7900);
    KeptPagesPrinter printer;
    run.run(printer);

    const std::vector<std::pair<std::shared_ptr<Surface>, int>> shown = {
        {stroke1, 1}, {stroke2, 2}, {stroke2Held, 2}, {stroke3, 3}};
    for (const auto& [picture, s] : shown) {
        EXPECT_GT(countColour(*picture, 200, 100, 560, 460, GREY), 1000) << "the model kanji, stroke " << s;
        for (int row = 1; row <= 4; ++row)
            EXPECT_EQ(row == s ? bandInverted(*picture, *table, row) : bandAsInTable(*picture, *table, row), true)
                << "row " << row << " while stroke " << s << " is shown";
    }
    // Each stroke painted in black over the kanji, one more with every press.
    const Rgb BLACK = paletteColour(0);
    const int painted1 = countColour(*stroke1, 200, 100, 560, 460, BLACK);
    const int painted2 = countColour(*stroke2, 200, 100, 560, 460, BLACK);
    const int painted3 = countColour(*stroke3, 200, 100, 560, 460, BLACK);
    EXPECT_GT(painted1, 2000);
    EXPECT_GT(painted2, painted1 + 2000);
    EXPECT_GT(painted3, painted2 + 2000);
    // The stroke count in blue at 3 × 3, every row restored.
    EXPECT_GT(countColour(*count, 185, 99, 185 + 9 * 3 * 3 + 54, 99 + 54, BLUE), 200);
    for (int row = 1; row <= 25; ++row) EXPECT_TRUE(bandAsInTable(*count, *table, row)) << "row " << row;
    // One more press: the table again, read anew.
    for (int y = 0; y < DRAWING_HEIGHT; ++y)
        for (int x = 0; x < DRAWING_WIDTH; ++x) ASSERT_EQ(again->pixel(x, y), table->pixel(x, y)) << x << "," << y;
}

TEST(TeacherFlow, OnePressOnPrintPrintsOnePageHoweverLongItIsHeld) {
    ClassFolder share({{"右", 5}});
    Script script;
    pickKanji(script, 100, 1).at(1500).moveTo(760, 15).press().at(4000).release().at(4500).close();
    TeacherRun run(std::move(script));
    KeptPagesPrinter printer;
    run.run(printer);
    ASSERT_EQ(printer.pages.size(), 1u);
    EXPECT_EQ(printer.pages[0].lines.size(), 51u);
    EXPECT_EQ(printer.pages[0].jobName, "まちがえやすい筆順調べ 右"_sj);
}

// Presses that the selection screens ignore, then the one that counts.
TEST(TeacherFlow, TheSelectionScreensIgnorePressesOutsideTheirCells) {
    ClassFolder share({{"一", 1}, {"二", 2}, {"三", 3}});
    share.folder().write("種類.txt", "甲\r\n乙\r\n丙\r\n丁\r\nテスト\r\n\r\n"_sj);
    share.writeRecord(4, "三", {3});
    Script script;
    script.at(100).moveTo(110, 150).click()  // on the edge between A: and B:
        .at(300).moveTo(230, 150).click()    // on the edge between C: and D:
        .at(500).moveTo(250, 250).click()    // on the top edge of Q:
        .at(700).moveTo(250, 270).click()    // Q:
        .at(1000).moveTo(250, 375).click()   // category cell 9: empty
        .at(1200).moveTo(550, 275).click()   // cell 6: empty
        .at(1400).moveTo(250, 275).click()        // cell 5: テスト
        .at(1800).moveTo(477, 110).click()   // right of the table
        .at(2000).moveTo(320, 530).click()   // below the table
        .at(2200).moveTo(302 + 75 + 5, 110).click()  // cell 4: empty
        .at(2400).moveTo(302 + 50 + 5, 110).click()  // cell 3: 三
        .at(3500).close();
    TeacherRun run(std::move(script));
    auto drive = run.backend->pictureAt(650), category = run.backend->pictureAt(1350),
         kanji = run.backend->pictureAt(2350), table = run.backend->pictureAt(3400);
    KeptPagesPrinter printer;
    run.run(printer);
    EXPECT_GT(countColour(*drive, 0, 0, 799, 100, TEAL), 50000) << "still on the drive screen";
    EXPECT_GT(countColour(*category, 100, 150, 700, 550, BLUE), 100000) << "still on the category screen";
    EXPECT_GT(countColour(*kanji, 300, 102, 480, 533, DARK_GREEN), 30000) << "still on the kanji screen";
    EXPECT_EQ(markPixels(*table, 4, 3, YELLOW), MARK_CELL) << "the table of 三 on drive Q";
}

// Entries past the visible cells are drawn where their number puts them, and cannot be picked.
TEST(TeacherFlow, EntriesPastTheVisibleCellsAreDrawnButCannotBePicked) {
    std::vector<ClassFolder::Kanji> kanji;
    const std::string many = "一二三四五六七八九十百千万円王玉石竹糸貝車森林村町田畑虫犬"
                             "雨雪雲空天気山川海池花草木本文字学校先生年月日火水金土曜"
                             "人口目耳手足力男女子親兄弟姉妹父母家族友名前後左右上下中"
                             "外内東西南北春夏秋冬朝昼夜今時分半毎週何円市区町長白黒赤"
                             "青黄色茶紫岩谷原野風光星音楽歌絵画";
    for (std::size_t i = 0, n = 0; i < many.size() && n < 121; i += 3, ++n) kanji.push_back({many.substr(i, 3), 2});
    ASSERT_EQ(kanji.size(), 121u);
    ClassFolder share(kanji);
    std::string categories = "テスト\r\n"_sj;
    for (int i = 2; i <= 18; ++i) categories += "種"_sj + std::to_string(i) + "\r\n";
    share.folder().write("種類.txt", categories + "\r\n");
    Script script;
    script.at(100).moveTo(250, 270).click()
        .at(500).moveTo(500, 570).click()   // where the 18th category is drawn, below the grid
        .at(700).moveTo(250, 175).click()   // cell 1: テスト
        .at(1000).close();
    TeacherRun run(std::move(script));
    auto category = run.backend->pictureAt(650), kanjiScreen = run.backend->pictureAt(950);
    KeptPagesPrinter printer;
    EXPECT_EQ(run.run(printer), std::nullopt);
    category->writePng(snapshotPath("teacher-category-18-names.png"));
    const Rgb WHITE = paletteColour(15);
    EXPECT_GT(countColour(*category, 150, 560, 400, 597, WHITE), 0) << "the 17th name below the grid";
    EXPECT_GT(countColour(*category, 450, 560, 700, 597, WHITE), 0) << "the 18th name below the grid";
    EXPECT_GT(countColour(*category, 100, 150, 700, 550, BLUE), 100000) << "still on the category screen";
    EXPECT_GT(countColour(*kanjiScreen, 300, 102, 480, 533, paletteColour(8)), 30000) << "the kanji screen of テスト";

    // The kanji table: kanji 120 and 121 drawn below it, a press there ignored; kanji 119 picked.
    ClassFolder second(kanji);
    second.writeRecord(3, kanji[118].utf8, {1});
    Script pick;
    pickKanji(pick, 100, 1);  // picks kanji 1 first; then 別の漢字 to try the others
    pick.at(1000).moveTo(680, 15).click()
        .at(1300).moveTo(314, 105 + 25 * 17 + 5).click()  // kanji 120, below the table
        .at(1600).moveTo(302 + 25 * 6 + 12, 105 + 25 * 16 + 12).click()  // kanji 119
        .at(2500).close();
    TeacherRun again(std::move(pick));
    auto below = again.backend->pictureAt(1550), table = again.backend->pictureAt(2400);
    again.run(printer);
    below->writePng(snapshotPath("teacher-kanji-121-entries.png"));
    EXPECT_GT(countColour(*below, 300, 102, 480, 533, paletteColour(8)), 30000) << "still on the kanji screen";
    EXPECT_GT(countColour(*below, 300, 534, 480, 570, WHITE), 0) << "kanji 120 and 121 drawn below the table";
    EXPECT_EQ(markPixels(*table, 3, 1, YELLOW), MARK_CELL) << "the table of kanji 119";
}

// The picture of the report: the code and, one print zone on, the step at column 10, row 10.
void expectReportAtRowTen(const Surface& picture) {
    EXPECT_EQ(whiteInk(picture, 0, 180, 89, 197), 0) << "nothing left of column 10";
    EXPECT_GT(whiteInk(picture, 90, 180, 125, 197), 10) << "the code from column 10";
    EXPECT_EQ(whiteInk(picture, 126, 180, 251, 197), 0) << "then the rest of the print zone";
    EXPECT_GT(whiteInk(picture, 9 * 28, 180, 9 * 28 + 40, 197), 10) << "the step from column 28";
    // The halt notice below it, then the key ends the program.
    EXPECT_GT(whiteInk(picture, 0, 18 * 12, 799, 18 * 12 + 17), 50);
    EXPECT_GT(whiteInk(picture, 0, 18 * 13, 799, 18 * 13 + 17), 50);
}

// What users meet when a data file is missing or beyond its table, or the drive is not there:
// the report with the failure's code, and a key ends the program.
TEST(TeacherFailures, EachIsReportedWithItsCodeAndAKeyEndsTheProgram) {
    struct Case {
        const char* name;
        std::function<void(const ClassFolder&)> spoil;
        int code;
        int drive = 4;  // Q on the second row
    };
    const auto manyLines = [](int count) {
        std::string text;
        for (int i = 1; i <= count; ++i) text += "字"_sj + std::to_string(i) + "\r\n";
        return text + "\r\n";
    };
    const std::vector<Case> cases = {
        {"no category list", [](const ClassFolder& f) { std::filesystem::remove(f.folder().path() / u8"種類.txt"); }, 63},
        {"31 categories", [&](const ClassFolder& f) { f.folder().write("種類.txt", "テスト\r\n"_sj + manyLines(30)); }, 9},
        {"no empty item at the end", [](const ClassFolder& f) { f.folder().write("種類.txt", "テスト\r\n"_sj); }, 54},
        {"no kanji list", [](const ClassFolder& f) { std::filesystem::remove(f.folder().path() / u8"テスト.txt"); }, 63},
        {"201 kanji", [&](const ClassFolder& f) { f.folder().write("テスト.txt", "右\r\n"_sj + manyLines(200)); }, 9},
        {"no stroke data for the correct order",
         [](const ClassFolder& f) { std::filesystem::remove(f.folder().path() / u8"漢字データ" / u8"右.txt"); }, 63},
        {"a drive that is not there", [](const ClassFolder&) {}, 72, 1},  // N: has no folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClassFolder share({{"右", 5}});
        c.spoil(share);
        Script script;
        script.at(100).moveTo(70 + 40 * c.drive + 20, 270).click()
            .wait(150).moveTo(250, 175).click()
            .wait(150).moveTo(314, 117).click()
            .at(1500).moveTo(570, 15).click()  // 正しい筆順
            .at(2500).key().at(3000).close();
        TeacherRun run(std::move(script));
        auto report = run.backend->pictureAt(2400);
        KeptPagesPrinter printer;
        ::testing::internal::CaptureStderr();
        const std::optional<int> status = run.run(printer);
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, std::optional<int>(1));
        EXPECT_NE(log.find("failure " + std::to_string(c.code) + " "), std::string::npos) << log;
        // Printed over whatever screen was up: the report on row 10, the notice on rows 12
        // and 13 (its pixels are checked over the table below).
        EXPECT_EQ(run.screen->textGrid().row(), 13);
        EXPECT_EQ(run.screen->textGrid().column(), static_cast<int>("任意のキーを押してください"_sj.size()));
        EXPECT_LT(run.backend->nowMs(), 3000) << "the key ended the program";
    }
}

// A drive preset in this PC's settings: no drive screen, the category screen first; a preset
// drive that is not there is reported at once, before the category screen, with its code.
TEST(TeacherPresetDrive, TakesThePlaceOfTheDriveScreenAndIsCheckedAtStart) {
    for (const bool there : {true, false}) {
        SCOPED_TRACE(there ? "drive there" : "drive missing");
        ClassFolder share({{"右", 5}});
        share.writeRecord(7, "右", {2});
        Script script;
        script.at(100).moveTo(250, 175).click()        // the first category cell, where no drive box lies
            .wait(150).moveTo(314, 117).click()          // the first kanji
            .at(1500).key().at(2500).close();
        TeacherRun run(std::move(script));
        auto first = run.backend->pictureAt(90), table = run.backend->pictureAt(1400);
        KeptPagesPrinter printer;
        ::testing::internal::CaptureStderr();
        const std::optional<int> status = run.run(printer, there ? 'Q' : 'N');
        const std::string log = ::testing::internal::GetCapturedStderr();
        if (there) {
            EXPECT_EQ(status, std::nullopt) << log;
            EXPECT_EQ(countColour(*first, 0, 0, 799, 599, TEAL), 0) << "no drive screen (its background is teal)";
            EXPECT_EQ(markPixels(*table, 7, 2, YELLOW), MARK_CELL) << "the table of drive Q";
            continue;
        }
        EXPECT_EQ(status, std::optional<int>(1));
        EXPECT_NE(log.find("failure 72 "), std::string::npos) << log;
        EXPECT_NE(log.find("drive N:"), std::string::npos) << log;
        first->writePng(snapshotPath("teacher-preset-drive-missing.png"));
        expectReportAtRowTen(*first);
        EXPECT_EQ(countColour(*first, 100, 150, 700, 550, BLUE), 0) << "no category screen behind the report";
    }
}

TEST(TeacherFailures, NoDefaultPrinterIsReportedAndTheRecordsStayAsTheyWere) {
    ClassFolder share({{"右", 5}});
    share.writeRecord(7, "右", {2});
    Script script;
    pickKanji(script, 100, 1).at(1500).moveTo(760, 15).click().at(2500).key().at(3000).close();
    TeacherRun run(std::move(script));
    auto report = run.backend->pictureAt(2400);
    KeptPagesPrinter printer;
    printer.available = false;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run.run(printer), std::optional<int>(1));
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("failure 72 "), std::string::npos) << log;
    report->writePng(snapshotPath("teacher-failure-report.png"));
    expectReportAtRowTen(*report);
    EXPECT_EQ(share.recordBytes(7), std::string("\x40\x00\x00", 3) + "右"_sj);
}

// Whole runs, each on a class folder of its own: with the waits polling as the
// program's loops read, then sleeping until input comes.
TEST(TeacherQuietWaits, EveryWholeRunShowsTheSamePicturesAtTheSameMomentsAsPolledWaits) {
    struct WholeRun {
        const char* name;
        const char* kanji;
        int strokes;
        std::function<void(Script&)> script;
        bool withoutStrokeData = false;
    };
    const std::vector<WholeRun> runs = {
        {"refresh_on_press", "右", 5,
         [](Script& s) { pickKanji(s, 100, 1).at(2000).moveTo(400, 300).click().at(3000).close(); }},
        {"held_button", "右", 5,
         [](Script& s) { pickKanji(s, 100, 1).at(1000).moveTo(400, 300).press().at(3000).release().at(3500).close(); }},
        {"correct_order", "川", 3,
         [](Script& s) {
             pickKanji(s, 100, 1).at(1500).moveTo(570, 15).click();
             s.at(2000).moveTo(400, 590).press().at(4000).release();
             s.at(5000).click().at(6000).click().at(7000).click().at(8000).close();
         }},
        {"print", "右", 5,
         [](Script& s) { pickKanji(s, 100, 1).at(1500).moveTo(760, 15).press().at(4000).release().at(4500).close(); }},
        {"failure_notice", "右", 5,
         [](Script& s) { pickKanji(s, 100, 1).at(1500).moveTo(570, 15).click().at(2500).key().at(3000).close(); },
         true},
    };
    for (const WholeRun& wholeRun : runs) {
        // The run's pictures on a class folder of its own, the screen set up by `setUp`.
        auto framesOf = [&](const std::function<void(Screen&)>& setUp) {
            ClassFolder share({{wholeRun.kanji, wholeRun.strokes}});
            share.writeRecord(2, wholeRun.kanji, {2});
            if (wholeRun.withoutStrokeData)
                std::filesystem::remove(share.folder().path() / u8"漢字データ" /
                                        pathFromUtf8(std::string(wholeRun.kanji) + ".txt"));
            Script script;
            wholeRun.script(script);
            TeacherRun run(std::move(script), ScriptedOptions{.recordFrames = true});
            setUp(*run.screen);
            KeptPagesPrinter printer;
            ::testing::internal::CaptureStderr();
            run.run(printer);
            ::testing::internal::GetCapturedStderr();
            return run.backend->frames();
        };
        std::vector<PresentedFrame> frames[2];
        for (const bool quiet : {false, true}) frames[quiet] = framesOf([&](Screen& screen) { screen.setQuietWaits(quiet); });
        expectSameFrames(frames[0], frames[1], wholeRun.name);
        // The same run with short clicks not kept (the plain polling): its clicks are all held
        // longer than a look, so keeping short ones changes none of its pictures.
        expectSameFrames(framesOf([](Screen& screen) { screen.setShortClicksKept(false); }), frames[1],
                         std::string(wholeRun.name) + ", short clicks not kept");
    }
}

} // namespace
} // namespace mojitan::testing
