// The printout's 51 lines, built without a printer: the formats, the PC lines with their marks
// under the stroke numbers, the totals, and one page per print.

#include <gtest/gtest.h>

#include "teacher/mistake_printout.h"
#include "teacher/print_format.h"
#include "shared/screen/typeface.h"
#include "pages/printed_page.h"
#include "tests/support/failure_matchers.h"
#include "tests/teacher/teacher_fixture.h"

namespace mojitan::teacher {
namespace {

using pages::columnsOf;
using pages::PageGeometry;
using pages::renderPagePdf;
using testing::ClassFolder;
using testing::KeptPagesPrinter;

TEST(PrintFormat, FillsNumericAndTextFieldsAndCopiesTheRest) {
    struct Case {
        std::string format;
        std::vector<FormatValue> values;
        std::string printed;
    };
    // A run of # is one number field, right-aligned to the run's width: {0, 12} in "## ## " gives
    // " 0 12 ". A ! prints one character: "Oh" is cut to "O", an empty text becomes a blank so
    // later columns keep their place, and 右 comes out whole although it is two bytes in CP932.
    const std::vector<Case> cases = {
        {"##番 "_sj, {7}, " 7番 "_sj},
        {"##番"_sj, {40}, "40番"_sj},
        {"## ## ", {0, 12}, " 0 12 "},
        {" !", {std::string("X")}, " X"},
        {" !", {std::string("Oh")}, " O"},
        {" !", {std::string()}, "  "},
        {"!", {"右"_sj}, "右"_sj},
        {"合計## "_sj, {5}, "合計 5 "_sj},
    };
    for (const Case& c : cases) EXPECT_EQ(formatted(c.format, c.values.data(), c.values.size()), c.printed);
    // Values must match the fields one for one: too few, too many, or a number for a text field
    // throws.
    EXPECT_THROW(formatted("## ##", {1}), std::invalid_argument);
    EXPECT_THROW(formatted("##", {1, 2}), std::invalid_argument);
    EXPECT_THROW(formatted("!", {1}), std::invalid_argument);
}

// 78 is the width of a full PC line: 4 columns for the number and 番, 3 for each of strokes 1 to
// 24, and 2 for stroke 25, which has no blank after it.
const std::string RULE(78, '-');
const std::string HEADER = "     1  2  3  4  5  6  7  8  9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25";

// The line of a PC with a result: its marks for strokes 1 … 25.
std::string pcLine(int pc, const std::string& marks) {
    // Single digits are padded to two columns. 番 is two bytes and two columns in CP932, so a byte
    // offset in this line is also its column.
    std::string line = (pc < 10 ? " " : "") + std::to_string(pc) + "番"_sj;
    for (std::size_t s = 0; s < 25; ++s) {
        line += ' ';
        line += s < marks.size() ? marks[s] : ' ';
        if (s != 24) line += ' ';
    }
    return line;
}
// A PC without a result ends at the blank after 番, 5 columns in, and is not filled out to 78.
std::string noResultLine(int pc) { return (pc < 10 ? " " : "") + std::to_string(pc) + "番 "_sj; }

std::vector<std::string> printedLines(const std::string& kanjiUtf8, KeptPagesPrinter& printer) {
    TeacherState state;
    state.driveLetter = std::string(1, testing::SHARE_DRIVE);
    state.kanjiList[1] = "一"_sj;
    state.kanjiList[2] = toCp932(kanjiUtf8);
    state.currentKanjiIndex = 2;
    state.currentKanji = "一"_sj;  // the printout takes the kanji from its slot again
    PrinterChannel channel(printer);
    printMistakeTable(state, channel);
    EXPECT_EQ(printer.pages.size(), 1u);
    // ASSERT macros return void and cannot be used in this function, so a missing page yields an
    // empty list here instead of calling back() on an empty vector. Callers that index the lines
    // assert the count of 51 first.
    if (printer.pages.empty()) return {};
    EXPECT_EQ(printer.pages.back().jobName, "まちがえやすい筆順調べ "_sj + toCp932(kanjiUtf8));
    return printer.pages.back().lines;
}

TEST(Printout, APupilWithStrokeTwoOfFiveWrongAndTheOthersWithoutResult) {
    ClassFolder share({{"一", 1}, {"右", 5}});
    share.writeRecord(7, "右", {2});
    share.writeRecord(8, "左", {1, 2});  // another kanji: no result
    KeptPagesPrinter printer;
    const std::vector<std::string> lines = printedLines("右", printer);

    // Six lines precede the PCs, so PC n stands at index 5 + n. With 40 PC lines and five closing
    // lines that makes 51, the totals at index 50.
    std::vector<std::string> expected = {"", "", "", "まちがえやすい筆順調べ　漢字｢右｣  横軸：画数　　縦軸：名簿番号"_sj, HEADER, RULE};
    for (int pc = 1; pc <= 40; ++pc) expected.push_back(pc == 7 ? pcLine(7, "OXOOO") : noResultLine(pc));
    expected.push_back(RULE);
    expected.push_back("画数 1  2  3  4  5  6  7  8  9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25"_sj);
    expected.push_back(RULE);
    expected.push_back("間違えた人の合計人数"_sj);
    // Each total is two digits and a blank, the last one too, so this line has 4 + 25 * 3 = 79
    // columns, one more than the rule.
    expected.push_back("合計 0  1  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0 "_sj);
    ASSERT_EQ(lines.size(), 51u);
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;

    // Columns: the title's brackets are half-width; PC 7's line is 78 columns, its X under
    // the 2 of the header and its first total under the 1 (column 3s + 2 for stroke s).
    EXPECT_EQ(columnsOf(lines[3]), 62);
    const std::string& pc7 = lines[6 + 6];
    EXPECT_EQ(columnsOf(pc7), 78);
    EXPECT_EQ(pc7.find('X'), 8u);
    EXPECT_EQ(HEADER.find('2'), 8u);
    for (int s = 1; s <= 5; ++s) EXPECT_NE(pc7[static_cast<std::size_t>(3 * s + 2)], ' ') << "stroke " << s;
    EXPECT_EQ(lines[50].substr(4 + 3, 2), " 1");  // stroke 2's total ends in column 8
}

TEST(Printout, ATwentyFourStrokeKanjiMarksStrokesOneToTwentyFourOnly) {
    ClassFolder share({{"一", 1}, {"鬱", 24}});
    share.writeRecordBytes(1, std::string("\xFF\xFF\xFF") + "鬱"_sj);
    share.writeRecord(2, "鬱", {});
    // The explicit length keeps the zero byte, where a plain C string would end. Only the two
    // outermost of the 24 mark bits are set, which gives an X at strokes 1 and 24.
    share.writeRecordBytes(3, std::string("\x80\x00\x01", 3) + "鬱"_sj);
    KeptPagesPrinter printer;
    const std::vector<std::string> lines = printedLines("鬱", printer);
    ASSERT_EQ(lines.size(), 51u);
    EXPECT_EQ(lines[6], pcLine(1, std::string(24, 'X')));
    EXPECT_EQ(lines[7], pcLine(2, std::string(24, 'O')));
    EXPECT_EQ(lines[8], pcLine(3, "X" + std::string(22, 'O') + "X"));
    // PCs 1 and 3 have strokes 1 and 24 wrong, PC 1 alone strokes 2 to 23. The kanji has no stroke
    // 25, yet its total is printed as 0.
    EXPECT_EQ(lines[50], "合計 2  1  1  1  1  1  1  1  1  1  1  1  1  1  1  1  1  1  1  1  1  1  1  2  0 "_sj);
}

TEST(Printout, FortyPupilsOnStrokeOneTotalForty) {
    ClassFolder share({{"一", 1}, {"右", 5}});
    for (int pc = 1; pc <= 40; ++pc) share.writeRecord(pc, "右", {1});
    KeptPagesPrinter printer;
    const std::vector<std::string> lines = printedLines("右", printer);
    ASSERT_EQ(lines.size(), 51u);
    for (int pc = 1; pc <= 40; ++pc) EXPECT_EQ(lines[static_cast<std::size_t>(5 + pc)], pcLine(pc, "XOOOO"));
    // A two-digit total fills its field and touches 合計: 4 bytes, 2 digits and the blank make 7.
    EXPECT_EQ(lines[50].substr(0, 7), "合計40 "_sj);
}

TEST(Printout, NoDefaultPrinterFailsBeforeAnythingIsPrinted) {
    ClassFolder share({{"一", 1}, {"右", 5}});
    KeptPagesPrinter printer;
    printer.available = false;
    TeacherState state;
    state.driveLetter = "Q";
    state.kanjiList[1] = "右"_sj;
    state.currentKanjiIndex = 1;
    PrinterChannel channel(printer);
    // Stroke data for 右 is in place, so the unavailable printer is what makes this fail.
    EXPECT_FAILURE(printMistakeTable(state, channel), FailureCode::DRIVE_NOT_READY);
    EXPECT_TRUE(printer.pages.empty());
}

TEST(Printout, AMissingStrokeDataFileFails) {
    ClassFolder share({{"一", 1}});
    KeptPagesPrinter printer;
    TeacherState state;
    state.driveLetter = "Q";
    // 右 is in the kanji list, but the class folder has stroke data for 一 only.
    state.kanjiList[1] = "右"_sj;
    state.currentKanjiIndex = 1;
    PrinterChannel channel(printer);
    EXPECT_FAILURE(printMistakeTable(state, channel), FailureCode::NOT_FOUND);
}

// How often a PDF names a thing: its objects' dictionaries are plain text.
int occurrences(const std::string& pdf, const std::string& what) {
    int count = 0;
    for (std::size_t at = pdf.find(what); at != std::string::npos; at = pdf.find(what, at + 1)) ++count;
    return count;
}

TEST(PrintedPage, IsOneA4PageWithItsTypefaceEmbedded) {
    ClassFolder share({{"一", 1}, {"右", 5}});
    share.writeRecord(7, "右", {2});
    KeptPagesPrinter printer;
    const std::vector<std::string> lines = printedLines("右", printer);
    const Typeface& typeface = Typeface::programTypeface();
    const std::string pdf = renderPagePdf(lines, typeface.filePath(), typeface.faceIndex());
    EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
    // The character after /Page matters: without it the page tree's /Type /Pages would be counted
    // as a page too.
    EXPECT_EQ(occurrences(pdf, "/Type /Page\n") + occurrences(pdf, "/Type /Page "), 1);
    // A4 in points, 72 to the inch: 210 mm is 595.276 and 297 mm is 841.89.
    EXPECT_NE(pdf.find("/MediaBox [ 0 0 595.276 841.89 ]"), std::string::npos);
    EXPECT_GE(occurrences(pdf, "/FontFile2"), 1) << "a TrueType face embedded";
    EXPECT_THROW(renderPagePdf(lines, "/nonexistent/face.ttf", 0), std::runtime_error);
}

TEST(PageGeometry, FiftyOneLinesOfSeventyNineColumnsFitOnA4AtTheLargestSize) {
    // 79 columns is the widest line of the printout, the totals with their trailing blank.
    const PageGeometry g = PageGeometry::forText(51, 79);
    EXPECT_DOUBLE_EQ(g.columnWidth, PageGeometry::MAX_COLUMN_WIDTH);
    EXPECT_DOUBLE_EQ(g.linePitch, PageGeometry::MAX_LINE_PITCH);
    EXPECT_GE(g.left, PageGeometry::MARGIN);
    EXPECT_GE(g.top, PageGeometry::MARGIN);
    EXPECT_LE(g.left + 79 * g.columnWidth, PageGeometry::A4_WIDTH - PageGeometry::MARGIN);
    EXPECT_LE(g.top + 51 * g.linePitch, PageGeometry::A4_HEIGHT - PageGeometry::MARGIN);
    // More than fits at that size: smaller, still on the page.
    const PageGeometry many = PageGeometry::forText(120, 200);
    // The tolerance allows for floating-point rounding where shrunken text reaches right up to the
    // margin.
    EXPECT_LE(many.top + 120 * many.linePitch, PageGeometry::A4_HEIGHT - PageGeometry::MARGIN + 1e-9);
    EXPECT_LE(many.left + 200 * many.columnWidth, PageGeometry::A4_WIDTH - PageGeometry::MARGIN + 1e-9);
}

} // namespace
} // namespace mojitan::teacher
