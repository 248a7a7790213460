/*
 * Checks the bytes of the generated data files and the rules that order and group the kanji. The
 * format tests compare built bytes with literal ones, then write them to a TempFolder and read
 * them back through the shared readers, which holds writer and reader to one format. Loading has a
 * fixed order: strokes first, then word and reading from the same open file, then closeAllFiles.
 * The grade tests pass made-up KanjidicEntry tables through sortLikeGradeTable and makeCategories
 * as vectors of pointers, so each table must be complete before its pointers are taken.
 */
#include "tools/curriculum/output/data_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "shared/files/cp932.h"
#include "shared/files/file_table.h"
#include "shared/lists/item_reader.h"
#include "shared/lists/list_file.h"
#include "shared/strokes/kanji_strokes.h"
#include "tests/support/temp_folder.h"
#include "tools/curriculum/sources/categories.h"
#include "tools/curriculum/sources/utf8_text.h"

namespace mojitan::curriculum {
namespace {

using mojitan::testing::TempFolder;
using ::testing::ElementsAre;

TEST(ListFileBytes, OneEntryPerLineInCp932ThenTheClosingEmptyLine) {
    EXPECT_EQ(listFileBytes({"1年生", "2年生①"}), "1\x94\x4e\x90\xb6\r\n2\x94\x4e\x90\xb6\x87\x40\r\n\r\n");
    // 0x5C is also the ASCII backslash, so these two kanji would show up an escaping step that
    // works on bytes instead of characters.
    EXPECT_EQ(listFileBytes({"表", "十"}), "\x95\x5c\r\n\x8f\x5c\r\n\r\n");  // trail bytes 0x5C
    EXPECT_EQ(listFileBytes({}), "\r\n");

    // The project's own reader reads back exactly what was meant.
    TempFolder folder;
    folder.write("種類.txt", listFileBytes({"1年生", "2年生①", "2年生②"}));
    // The file name is given here in UTF-8 but asked for in CP932 below, so this also covers the
    // name conversion for a list with ① in its name.
    folder.write("2年生①.txt", listFileBytes({"表", "十", "右"}));
    EXPECT_THAT(readCategoryList(), ElementsAre("1年生"_sj, "2年生①"_sj, "2年生②"_sj));
    EXPECT_THAT(readKanjiList("2年生①"_sj), ElementsAre("表"_sj, "十"_sj, "右"_sj));
}

TEST(ListFileBytes, RefusesEntriesTheReaderWouldReadOtherwise) {
    // The emoji has no CP932 code at all. The others can be encoded, but hold a separator, quote,
    // line break, outer space or control character, or are empty.
    for (const char* bad : {"", " 右", "右 ", "右,左", "右:左", "\"右\"", "右\r", "右\n", "\x1a", "😀"}) {
        SCOPED_TRACE(bad);
        // The good entry 左 comes first, so one bad entry is enough to refuse the whole list.
        EXPECT_THROW(listFileBytes({"左", bad}), std::invalid_argument);
        EXPECT_THROW(kanjiDataFileBytes({"1,2,3,4,*"}, bad, "よみ"), std::invalid_argument);
        EXPECT_THROW(kanjiDataFileBytes({"1,2,3,4,*"}, "言葉", bad), std::invalid_argument);
    }
    // Commas are part of a stroke line, unlike a word or reading, but a line break inside one is
    // refused because it would split the stroke over two lines.
    EXPECT_THROW(kanjiDataFileBytes({"1,2,\r\n3,4,*"}, "右", "みぎ"), std::invalid_argument);
}

TEST(KanjiDataFileBytes, StrokeLinesThenZThenWordAndReading) {
    const std::string bytes = kanjiDataFileBytes({"212.5,130,260,131.5,*", "300,120,300.1,400,*"}, "左右", "さゆう");
    EXPECT_EQ(bytes, "212.5,130,260,131.5,*\r\n300,120,300.1,400,*\r\nz\r\n" + "左右"_sj + "\r\n" + "さゆう"_sj + "\r\n");

    // Loaded the way the programs load it.
    TempFolder folder;
    folder.write("漢字データ/右.txt", bytes);
    KanjiStrokes strokes;
    // Loading stops after the z line and leaves the file open, so the next two readItem calls
    // return the word and then the reading. Swapping these calls would mix up the data.
    loadKanjiStrokes(strokes, "右"_sj);
    EXPECT_EQ(readItem(STROKE_FILE_NUMBER), "左右"_sj);
    EXPECT_EQ(readItem(STROKE_FILE_NUMBER), "さゆう"_sj);
    closeAllFiles();
    ASSERT_EQ(strokes.strokeCount, 2);
    // Strokes and points count from 1. Stroke 1 has points (212.5,130) and (260,131.5), and its
    // "*" is stored as a third point whose x is END_OF_STROKE. endPoint gives the last real point
    // before that marker.
    EXPECT_FLOAT_EQ(strokes.point(1, 1).x, 212.5f);
    EXPECT_FLOAT_EQ(strokes.point(1, 2).y, 131.5f);
    EXPECT_FLOAT_EQ(strokes.point(1, 3).x, END_OF_STROKE);
    EXPECT_FLOAT_EQ(strokes.endPoint(2).x, 300.1f);
    EXPECT_FLOAT_EQ(strokes.endPoint(2).y, 400.0f);
}

TEST(WriteFileAtomically, ReplacesTheFileWholeAndLeavesNothingElse) {
    TempFolder folder;
    const auto file = folder.path() / "漢字データ.txt";
    writeFileAtomically(file, "first");
    writeFileAtomically(file, "second\r\n");
    EXPECT_EQ(folder.read("漢字データ.txt"), "second\r\n");
    int entries = 0;
    // A working file left beside the target would raise this count to three.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder.path())) ++entries;
    EXPECT_EQ(entries, 2);  // the file and the test's drive folder
    EXPECT_THROW(writeFileAtomically(folder.path() / "missing" / "x.txt", "x"), std::runtime_error);
}

TEST(GradeOrder, GojuonByPlainSoundsThenVoicingThenSize) {
    struct Case {
        std::u32string a, b;
        int sign;
    };
    // Worked example: ジュウ and シュツ both reduce to plain large sounds, シユウ and シユツ, and differ at
    // the third, so ジ against シ is never weighed. キュウ and キユウ reduce to the same sounds, which
    // leaves the size to decide.
    const Case cases[] = {
        {U"カ", U"ガク", -1},      // ガ counts as カ first, and カ is shorter
        {U"ガク", U"カク", 1},     // then plain before voiced
        {U"シン", U"ジン", -1},    // 森 before 人 in the grade table
        {U"ジュウ", U"シュツ", -1},  // ウ before ツ decides before the voicing
        {U"キュウ", U"キユウ", -1},  // small before large
        {U"ハ", U"パ", -1},
        {U"バ", U"パ", -1},
        {U"セイ", U"セイ", 0},
        {U"ア", U"ン", -1},
    };
    for (const Case& c : cases) {
        int r = compareGojuon(c.a, c.b);
        // Reduces the result to -1, 0 or 1, since the sign is what counts and not the magnitude.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << encodeUtf8(c.a) << " " << encodeUtf8(c.b);
    }

    auto entry = [](std::string k, int strokes, std::vector<std::string> on, std::vector<std::string> kun = {}) {
        KanjidicEntry e;
        e.kanji = std::move(k);
        e.grade = 1;
        e.strokeCount = strokes;
        e.onReadings = std::move(on);
        e.kunReadings = std::move(kun);
        return e;
    };
    // As the grade table has them: 右 雨 (ウ, 5 then 8 strokes), 森 人, 正 生 青 (セイ by
    // strokes, then code point), and a kanji without an on reading sorted by its kun reading.
    const std::vector<KanjidicEntry> entries = {
        entry("青", 8, {"セイ", "ショウ"}), entry("人", 2, {"ジン", "ニン"}), entry("雨", 8, {"ウ"}),
        entry("生", 5, {"セイ"}),          entry("森", 12, {"シン"}),        entry("右", 5, {"ウ", "ユウ"}),
        entry("正", 5, {"セイ"}),          entry("畑", 9, {}, {"はた", "はたけ"}),
    };
    std::vector<const KanjidicEntry*> order;
    for (const KanjidicEntry& e : entries) order.push_back(&e);
    sortLikeGradeTable(order);
    std::string sorted;
    for (const KanjidicEntry* e : order) sorted += e->kanji;
    EXPECT_EQ(sorted, "右雨森人正生青畑");
}

TEST(Categories, EachGradeInAsFewEqualListsAsTheScreensAllow) {
    std::vector<KanjidicEntry> entries;
    // The sizes sit on the edges of the split: 119 kanji still fit one list, 120 need two of 60,
    // and 239 need three, of 80, 80 and 79.
    const int perGrade[] = {80, 160, 239, 119, 120, 1};
    for (int g = 1; g <= 6; ++g)
        for (int i = 0; i < perGrade[g - 1]; ++i) {
            KanjidicEntry e;
            e.kanji = encodeUtf8(static_cast<char32_t>(U'一' + g * 1000 + i));
            e.grade = g;
            entries.push_back(e);
        }
    std::vector<const KanjidicEntry*> order;
    for (const KanjidicEntry& e : entries) order.push_back(&e);
    std::vector<Category> categories = makeCategories(order);

    std::vector<std::string> names;
    std::vector<std::size_t> sizes;
    for (const Category& c : categories) {
        names.push_back(c.name);
        sizes.push_back(c.kanji.size());
    }
    EXPECT_THAT(names, ElementsAre("1年生", "2年生①", "2年生②", "3年生①", "3年生②", "3年生③", "4年生", "5年生①",
                                   "5年生②", "6年生"));
    EXPECT_THAT(sizes, ElementsAre(80u, 80u, 80u, 80u, 80u, 79u, 119u, 60u, 60u, 1u));
    // Order within a grade is kept: the third-grade lists continue one another.
    EXPECT_EQ(categories[4].kanji.front(), entries[80 + 160 + 80].kanji);

    // At scale 2 the digit takes 18 and each of the three full-width characters 36. Scale 1 halves
    // both.
    EXPECT_EQ(textWidth("2年生①", 2), 18 + 3 * 36);
    EXPECT_EQ(textWidth("2年生①の字", 1), 9 + 5 * 18);
}

TEST(Categories, MoreThanTheCategoryScreenHoldsIsRefused) {
    std::vector<KanjidicEntry> entries;
    for (int i = 0; i < 17 * 119; ++i) {
        KanjidicEntry e;
        e.kanji = encodeUtf8(static_cast<char32_t>(U'一' + i));
        e.grade = 1 + i / 400;  // 6 grades of up to 400: 4 lists each
        entries.push_back(e);
    }
    std::vector<const KanjidicEntry*> order;
    for (const KanjidicEntry& e : entries) order.push_back(&e);
    EXPECT_THROW(makeCategories(order), std::logic_error);
}

} // namespace
} // namespace mojitan::curriculum
