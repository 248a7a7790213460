// The teacher's screens over the real curriculum (build/data), as snapshots to look at
// (build/snapshots/teacher-*.png) and checked where the table's geometry says what must be
// where: an empty class, one pupil with strokes 1 and 3 wrong, a kanji of 12 strokes with
// several pupils, and the correct order of a kanji of 3 strokes.

#include <gtest/gtest.h>

#include <algorithm>

#include "shared/files/numbers.h"
#include "shared/files/paths.h"
#include "shared/screen/typeface.h"
#include "shared/lists/list_file.h"
#include "shared/strokes/kanji_strokes.h"
#include "tests/teacher/teacher_fixture.h"
#include "tests/teacher/teacher_run.h"

namespace mojitan::testing {
namespace {

const Rgb YELLOW = paletteColour(13), LIGHT_GREY = paletteColour(14), GREY = paletteColour(1),
          BLUE = paletteColour(3), RED = paletteColour(5), DARK_BLUE = paletteColour(2);

// The curriculum as the program finds it: build/data as the current folder, a share of the
// test's own on drive Q.
class Curriculum : public ::testing::Test {
protected:
    void SetUp() override {
        data_ = std::filesystem::path(MOJITAN_BINARY_DIR) / "data";
        if (!std::filesystem::exists(data_ / "種類.txt")) GTEST_SKIP() << "no curriculum in " << data_ << " (make build)";
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(data_);
        setDriveRoot(share_.path() / "drives");
        drive_ = share_.addDrive(SHARE_DRIVE);
        std::filesystem::create_directories(drive_ / "mjtn");
    }
    void TearDown() override {
        if (!previous_.empty()) std::filesystem::current_path(previous_);
    }

    // Presses leading to the kanji of the category, found by name in the lists.
    Script pick(const std::string& categoryUtf8, const std::string& kanjiUtf8) {
        const std::vector<std::string> categories = readCategoryList();
        const auto category = std::find(categories.begin(), categories.end(), toCp932(categoryUtf8));
        EXPECT_NE(category, categories.end());
        const int c = static_cast<int>(category - categories.begin());  // cell c + 1
        const std::vector<std::string> kanji = readKanjiList(*category);
        const auto found = std::find(kanji.begin(), kanji.end(), toCp932(kanjiUtf8));
        EXPECT_NE(found, kanji.end());
        const int k = static_cast<int>(found - kanji.begin());
        EXPECT_LT(k, 119) << "the kanji must be in the table's visible cells";
        Script script;
        script.at(100).moveTo(250, 270).click()
            .wait(150).moveTo(100 + 300 * (c % 2) + 150, 150 + 50 * (c / 2) + 25).click()
            .wait(150).moveTo(302 + 25 * (k % 7) + 12, 105 + 25 * (k / 7) + 12).click();
        return script;
    }

    // The table of the kanji as it stands once picked, the window closed after it.
    std::shared_ptr<Surface> tableOf(const std::string& categoryUtf8, const std::string& kanjiUtf8) {
        Script script = pick(categoryUtf8, kanjiUtf8);
        script.at(1100).close();
        TeacherRun run(std::move(script));
        auto table = run.backend->pictureAt(1000);
        KeptPagesPrinter printer;
        run.run(printer);
        return table;
    }

    void writeRecord(int pc, const std::string& kanjiUtf8, const std::vector<int>& wrong) {
        ResultRecord record;
        for (int s : wrong) record.setMistaken(s);
        record.setKanji(toCp932(kanjiUtf8));
        share_.write(std::filesystem::path("drives") / "q" / "mjtn" / (std::to_string(pc) + ".dat"), record.bytes());
    }

    static int strokesOf(const std::string& kanjiUtf8) {
        KanjiStrokes strokes;
        loadKanjiStrokes(strokes, toCp932(kanjiUtf8));
        closeAllFiles();
        return strokes.strokeCount;
    }

    TempFolder share_;
    std::filesystem::path data_, previous_, drive_;
};

int columnArea(const Surface& s, int n, Rgb colour) { return countColour(s, 13 + 18 * n, 51, 29 + 18 * n, 549, colour); }
int markCell(const Surface& s, int n, int stroke, Rgb colour) {
    return countColour(s, 13 + 18 * n, 551 - 20 * stroke, 29 + 18 * n, 569 - 20 * stroke, colour);
}
constexpr int COLUMN_AREA = 17 * 499, MARK_CELL = 17 * 19;

// Whether the total of a stroke reads the value: its digits' cells (right of where the row's
// number reaches) as the value's number text drawn there on the background.
bool totalReads(const Surface& table, int stroke, int value) {
    Surface expected;
    const int top = 550 - 20 * stroke;
    expected.fillBox(760, top, 799, top + 19, 2);
    expected.drawText(760, top, numberText(value), 1, 1, 13, Typeface::programTypeface());
    for (int y = top + 1; y <= top + 19; ++y)
        for (int x = 769; x <= 790; ++x)
            if (!(table.pixel(x, y) == expected.pixel(x, y))) return false;
    return true;
}

TEST_F(Curriculum, TheSelectionScreens) {
    Script script = pick("1年生", "川");
    script.at(1000).close();
    TeacherRun run(std::move(script));
    auto drive = run.backend->pictureAt(50), category = run.backend->pictureAt(200), kanji = run.backend->pictureAt(400);
    KeptPagesPrinter printer;
    EXPECT_EQ(run.run(printer), std::nullopt);
    drive->writePng(snapshotPath("teacher-drive-screen.png"));
    category->writePng(snapshotPath("teacher-category-screen.png"));
    kanji->writePng(snapshotPath("teacher-kanji-screen.png"));
    // The drive boxes outlined in white, the grids ruled in white.
    EXPECT_EQ(drive->pixel(110, 150), paletteColour(15));
    EXPECT_EQ(category->pixel(150, 230), BLUE) << "the category grid";
    EXPECT_EQ(kanji->pixel(302, 105), paletteColour(15));
}

TEST_F(Curriculum, AnEmptyClassShowsEveryColumnWithoutResult) {
    const auto table = tableOf("1年生", "川");
    table->writePng(snapshotPath("teacher-empty-class.png"));
    for (int n = 1; n <= 40; ++n) EXPECT_EQ(columnArea(*table, n, LIGHT_GREY), COLUMN_AREA) << "PC " << n;
    for (int s = 1; s <= 25; ++s) EXPECT_TRUE(totalReads(*table, s, 0)) << "the total of stroke " << s;
}

TEST_F(Curriculum, OnePupilWithStrokesOneAndThreeWrong) {
    ASSERT_EQ(strokesOf("川"), 3);
    writeRecord(5, "川", {1, 3});
    const auto table = tableOf("1年生", "川");
    table->writePng(snapshotPath("teacher-one-pc-strokes-1-3.png"));
    // Cells at y 531–549 and 491–509 of PC 5's column, nothing else in it.
    EXPECT_EQ(countColour(*table, 103, 531, 119, 549, YELLOW), MARK_CELL);
    EXPECT_EQ(countColour(*table, 103, 491, 119, 509, YELLOW), MARK_CELL);
    EXPECT_EQ(columnArea(*table, 5, YELLOW), 2 * MARK_CELL);
    EXPECT_EQ(columnArea(*table, 5, LIGHT_GREY), 0);
    for (int n = 1; n <= 40; ++n) {
        if (n == 5) continue;
        EXPECT_EQ(columnArea(*table, n, LIGHT_GREY), COLUMN_AREA) << "PC " << n;
    }
    for (int s = 1; s <= 25; ++s) EXPECT_TRUE(totalReads(*table, s, s == 1 || s == 3 ? 1 : 0)) << "stroke " << s;
}

TEST_F(Curriculum, ATwelveStrokeKanjiWithSeveralPupils) {
    ASSERT_EQ(strokesOf("間"), 12);
    writeRecord(1, "間", {12});
    writeRecord(2, "間", {});
    writeRecord(3, "間", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    writeRecord(17, "間", {5, 6, 12});
    writeRecord(18, "聞", {5});  // another kanji
    writeRecord(40, "間", {6});
    const auto table = tableOf("2年生①", "間");
    table->writePng(snapshotPath("teacher-twelve-strokes.png"));
    EXPECT_EQ(columnArea(*table, 2, YELLOW) + columnArea(*table, 2, LIGHT_GREY), 0) << "a pupil with no mistakes";
    EXPECT_EQ(columnArea(*table, 3, YELLOW), 12 * MARK_CELL);
    EXPECT_EQ(markCell(*table, 17, 5, YELLOW) + markCell(*table, 17, 6, YELLOW) + markCell(*table, 17, 12, YELLOW),
              3 * MARK_CELL);
    EXPECT_EQ(columnArea(*table, 18, LIGHT_GREY), COLUMN_AREA);
    EXPECT_EQ(markCell(*table, 40, 6, YELLOW), MARK_CELL);
    // Rows 13 to 25 ruled and numbered as the others, their totals 0.
    for (int s = 13; s <= 25; ++s) {
        EXPECT_GT(countColour(*table, 16, 550 - 20 * s, 30, 550 - 20 * s, RED), 10) << "row " << s << " ruled";
        EXPECT_TRUE(totalReads(*table, s, 0)) << "stroke " << s;
    }
    // Stroke 12: PCs 1, 3 and 17; stroke 6: 3, 17 and 40; stroke 5: 3 and 17; the rest PC 3.
    for (int s = 1; s <= 12; ++s)
        EXPECT_TRUE(totalReads(*table, s, s == 12 || s == 6 ? 3 : s == 5 ? 2 : 1)) << "stroke " << s;
}

TEST_F(Curriculum, TheCorrectOrderOfAThreeStrokeKanji) {
    writeRecord(9, "川", {2});
    Script script = pick("1年生", "川");
    script.at(1000).moveTo(570, 15).click();
    for (int click = 1; click <= 4; ++click) script.at(1000 + 1000 * click).moveTo(400, 300).click();
    script.at(6000).close();
    TeacherRun run(std::move(script));
    auto table = run.backend->pictureAt(900), count = run.backend->pictureAt(4900), back = run.backend->pictureAt(5900);
    std::vector<std::shared_ptr<Surface>> strokes;
    for (int s = 1; s <= 3; ++s) strokes.push_back(run.backend->pictureAt(900 + 1000 * s));
    KeptPagesPrinter printer;
    run.run(printer);
    for (int s = 1; s <= 3; ++s)
        strokes[static_cast<std::size_t>(s - 1)]->writePng(snapshotPath("teacher-correct-order-" + std::to_string(s) + ".png"));
    count->writePng(snapshotPath("teacher-correct-order-count.png"));
    back->writePng(snapshotPath("teacher-correct-order-back.png"));

    for (int s = 1; s <= 3; ++s) {
        const Surface& shown = *strokes[static_cast<std::size_t>(s - 1)];
        EXPECT_GT(countColour(shown, 200, 100, 560, 460, GREY), 1000) << "the kanji in grey";
        // The row of the stroke shown inverted at the window's left edge, the others not.
        for (int row = 1; row <= 4; ++row) {
            const Rgb t = table->pixel(8, 568 - 20 * row);
            const Rgb inverted{t.r, t.g, static_cast<std::uint8_t>(t.b ^ DARK_BLUE.b)};
            EXPECT_EQ(shown.pixel(8, 568 - 20 * row), row == s ? inverted : t) << "row " << row << ", stroke " << s;
        }
    }
    EXPECT_GT(countColour(*count, 185, 99, 185 + 3 * 27 + 54, 99 + 54, BLUE), 300) << "the stroke count";
    EXPECT_EQ(count->pixel(8, 548), table->pixel(8, 548)) << "row 1 restored";
    for (int y = 0; y < DRAWING_HEIGHT; ++y)
        for (int x = 0; x < DRAWING_WIDTH; ++x) ASSERT_EQ(back->pixel(x, y), table->pixel(x, y)) << x << "," << y;
}

} // namespace
} // namespace mojitan::testing
