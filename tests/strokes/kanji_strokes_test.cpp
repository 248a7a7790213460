/*
 * Checks how loadKanjiStrokes walks a CP932 stroke file into the fixed storage of KanjiStrokes: x
 * and y values in turn, "*" after a stroke, "z" after the last one. The load stops behind "z" and
 * leaves the file open under STROKE_FILE_NUMBER, so the word and the reading are fetched with
 * readItem afterwards. For that reason the tests call closeAllFiles between one successful load
 * and the next. Loading overwrites only the slots it walks over, and clear() is what empties the
 * rest.
 */
#include "shared/strokes/kanji_strokes.h"

#include <gtest/gtest.h>

#include "shared/lists/item_reader.h"
#include "tests/support/failure_matchers.h"
#include "tests/support/temp_folder.h"

namespace mojitan {
namespace {

using testing::TempFolder;

// A stroke data file for 右 with the given CP932-able UTF-8 text.
void writeKanjiFile(const TempFolder& folder, std::string_view utf8, const char* kanji = "右") {
    // The path stays UTF-8 while the contents are converted, since the loader is given its kanji
    // and reads its items in CP932.
    folder.write(std::string("漢字データ/") + kanji + ".txt", toCp932(utf8));
}

// n strokes of `points` points each, one stroke per line, closed by "z", the word, the reading.
std::string strokesText(int strokes, int points) {
    std::string text;
    for (int s = 1; s <= strokes; ++s) {
        // x tells the point and y the stroke: strokesText(1, 2) begins "201,101,202,101,*", so a
        // value found in the wrong slot shows where it came from.
        for (int j = 1; j <= points; ++j) text += std::to_string(200 + j) + "," + std::to_string(100 + s) + ",";
        text += "*\r\n";
    }
    return text + "z\r\n右手\r\nみぎて\r\n";
}

TEST(LoadKanjiStrokes, ReadsOneLineFileAndLeavesTheWordAndReading) {
    TempFolder folder;
    writeKanjiFile(folder, "10,20,30,40,*,z,例,れい\r\n");
    KanjiStrokes strokes;
    loadKanjiStrokes(strokes, "右"_sj);
    EXPECT_EQ(strokes.strokeCount, 1);
    EXPECT_EQ(strokes.point(1, 1).x, 10);
    EXPECT_EQ(strokes.point(1, 1).y, 20);
    EXPECT_EQ(strokes.point(1, 2).x, 30);
    EXPECT_EQ(strokes.point(1, 2).y, 40);
    // The "*" takes the x slot after the last point, here point 3, and endPoint gives the point
    // before it. The "z" takes the x slot of point 1 of the stroke that would come next.
    EXPECT_EQ(strokes.point(1, 3).x, END_OF_STROKE);
    EXPECT_EQ(strokes.endPoint(1).x, 30);
    EXPECT_EQ(strokes.endPoint(1).y, 40);
    EXPECT_EQ(strokes.point(2, 1).x, END_OF_KANJI);
    EXPECT_EQ(readItem(STROKE_FILE_NUMBER), "例"_sj);
    EXPECT_EQ(readItem(STROKE_FILE_NUMBER), "れい"_sj);
    EXPECT_FAILURE(readItem(STROKE_FILE_NUMBER), FailureCode::READ_PAST_END);
}

TEST(LoadKanjiStrokes, CountsStrokesByTheirMarkers) {
    TempFolder folder;
    struct Case {
        const char* name;
        const char* text;
        int strokeCount;
    };
    // Only "*" adds to the count. In the third case 5,6,7,8 are read but have no "*" behind them,
    // so the count stays 1; in the last one "Z" is taken as an x value and the walk goes on to the
    // small "z".
    const Case cases[] = {
        {"one stroke per line", "1,2,3,4,*\r\n5,6,7,8,*\r\nz\r\nw\r\nr\r\n", 2},
        {"one value per line", "1\r\n2\r\n3\r\n4\r\n*\r\nz\r\nw\r\nr\r\n", 1},
        {"no closing * before z", "1,2,3,4,*\r\n5,6,7,8\r\nz\r\nw\r\nr\r\n", 1},
        {"z first", "z\r\nw\r\nr\r\n", 0},
        {"a capital Z is a value", "1,2,3,4,*\r\nZ,6,z\r\nw\r\nr\r\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeKanjiFile(folder, c.text);
        KanjiStrokes strokes;
        loadKanjiStrokes(strokes, "右"_sj);
        EXPECT_EQ(strokes.strokeCount, c.strokeCount);
        closeAllFiles();
    }
}

TEST(LoadKanjiStrokes, FollowsTheMarkerWalkIntoTheUnreadSlots) {
    TempFolder folder;
    // After "*" the y slot of point 0 of the next stroke takes the 0 of "*"; values after the
    // last "*" are stored but belong to no stroke; "z" lands where the walk stands.
    writeKanjiFile(folder, "1,2,3,4,*\r\n5,6,7\r\nz\r\nw\r\nr\r\n");
    KanjiStrokes strokes;
    // A value other than 0, so that the check below proves the load wrote this slot.
    strokes.point(2, 0).y = 77;
    loadKanjiStrokes(strokes, "右"_sj);
    EXPECT_EQ(strokes.point(2, 0).y, 0);
    EXPECT_EQ(strokes.point(2, 1).x, 5);
    EXPECT_EQ(strokes.point(2, 1).y, 6);
    EXPECT_EQ(strokes.point(2, 2).x, 7);
    // Three values follow the "*": 5 and 6 fill point 1, 7 is the x of point 2, and so "z" falls
    // on a y slot. Code that looks for END_OF_KANJI in x alone would miss it here.
    EXPECT_EQ(strokes.point(2, 2).y, END_OF_KANJI);
    EXPECT_EQ(strokes.strokeCount, 1);
}

TEST(LoadKanjiStrokes, HoldsTwentyFourStrokesOfNineteenPoints) {
    TempFolder folder;
    KanjiStrokes strokes;
    writeKanjiFile(folder, strokesText(24, 19));
    loadKanjiStrokes(strokes, "右"_sj);
    EXPECT_EQ(strokes.strokeCount, 24);
    EXPECT_EQ(strokes.point(24, 19).x, 219);
    // The largest kanji needs one slot more each way: its "*" stands at point 20 and its "z" in
    // stroke 25, the last of each that the storage has.
    EXPECT_EQ(strokes.point(24, 20).x, END_OF_STROKE);
    EXPECT_EQ(strokes.point(25, 1).x, END_OF_KANJI);
    closeAllFiles();

    // The 25th stroke and the 20th point run out of storage at their "*".
    for (auto [count, points] : {std::pair{25, 2}, std::pair{1, 20}}) {
        SCOPED_TRACE(count);
        // With 25 strokes the walk steps on to stroke 26 after the last "*"; with 20 points the
        // "*" itself would stand at point 21.
        writeKanjiFile(folder, strokesText(count, points));
        KanjiStrokes more;
        EXPECT_FAILURE(loadKanjiStrokes(more, "右"_sj), FailureCode::INDEX_OUT_OF_RANGE);
        closeAllFiles();
    }
}

TEST(LoadKanjiStrokes, LfOnlyFilesAreOneItem) {
    TempFolder folder;
    writeKanjiFile(folder, "210\n120\n230\n140\n*\nz\nw\nr\n");
    KanjiStrokes strokes;
    // Items end at a comma or CR LF, so this whole text is the first item, and asking for the
    // second runs past the end.
    EXPECT_FAILURE(loadKanjiStrokes(strokes, "右"_sj), FailureCode::READ_PAST_END);
    EXPECT_EQ(strokes.point(1, 1).x, 210);  // the number value of the single item
}

TEST(LoadKanjiStrokes, BadFilesFail) {
    TempFolder folder;
    KanjiStrokes strokes;
    EXPECT_FAILURE(loadKanjiStrokes(strokes, "右"_sj), FailureCode::NOT_FOUND);  // no folder
    // This creates the data folder but no file for 右, which separates the missing file from the
    // missing folder above.
    writeKanjiFile(folder, "1,2,3,4,*\r\n", "左");
    EXPECT_FAILURE(loadKanjiStrokes(strokes, "右"_sj), FailureCode::NOT_FOUND);  // no file
    EXPECT_FAILURE(loadKanjiStrokes(strokes, "左"_sj), FailureCode::READ_PAST_END);  // no "z"
    closeAllFiles();
    // The kanji becomes part of a file name, so text that leads to a parent folder or names a
    // drive gets an error of its own rather than NOT_FOUND.
    EXPECT_FAILURE(loadKanjiStrokes(strokes, "..\\左"), FailureCode::BAD_FILE_NAME);
    EXPECT_FAILURE(loadKanjiStrokes(strokes, "C:左"_sj), FailureCode::BAD_FILE_NAME);
}

// The second CP932 byte of both 十 and 表 is 0x5C, the code of a backslash. A name check or path
// split that goes byte by byte would refuse these kanji or look in the wrong folder.
TEST(LoadKanjiStrokes, KanjiWithBackslashTrailBytesNameTheirFiles) {
    TempFolder folder;
    writeKanjiFile(folder, "300,120,300,440,*\r\n200,280,560,280,*\r\nz\r\n十円\r\nじゅうえん\r\n", "十");
    writeKanjiFile(folder, "1,1,2,2,*\r\nz\r\n表\r\nひょう\r\n", "表");
    KanjiStrokes strokes;
    loadKanjiStrokes(strokes, "十"_sj);
    EXPECT_EQ(strokes.strokeCount, 2);
    EXPECT_EQ(readItem(STROKE_FILE_NUMBER), "十円"_sj);
    closeAllFiles();
    loadKanjiStrokes(strokes, "表"_sj);
    EXPECT_EQ(readItem(STROKE_FILE_NUMBER), "表"_sj);
}

TEST(KanjiStrokes, ClearingLeavesNoTraceOfTheLastKanji) {
    TempFolder folder;
    writeKanjiFile(folder, strokesText(3, 5));
    writeKanjiFile(folder, "1,2,3,4,*\r\nz\r\nw\r\nr\r\n", "一");
    KanjiStrokes strokes;
    loadKanjiStrokes(strokes, "右"_sj);
    closeAllFiles();
    // Without clearing (as the teacher program loads), slots beyond the new markers stay.
    loadKanjiStrokes(strokes, "一"_sj);
    closeAllFiles();
    // The load of 一 wrote nothing beyond the "z" at point 1 of stroke 2, so 205, the x of point 5
    // from 右, is still here.
    EXPECT_EQ(strokes.point(3, 5).x, 205);
    strokes.clear();
    loadKanjiStrokes(strokes, "一"_sj);
    EXPECT_EQ(strokes.point(3, 5).x, 0);
    EXPECT_EQ(strokes.point(1, 4).x, 0);
    EXPECT_EQ(strokes.strokeCount, 1);
}

// Strokes go up to 25 and points up to 20, both included. Point 0 is a real slot, so point(-1, 0)
// fails for its stroke number alone.
TEST(KanjiStrokes, AccessOutsideTheStorageFailsWithNine) {
    KanjiStrokes strokes;
    EXPECT_FAILURE(strokes.point(26, 1), FailureCode::INDEX_OUT_OF_RANGE);
    EXPECT_FAILURE(strokes.point(1, 21), FailureCode::INDEX_OUT_OF_RANGE);
    EXPECT_FAILURE(strokes.point(-1, 0), FailureCode::INDEX_OUT_OF_RANGE);
    EXPECT_FAILURE(strokes.endPoint(26), FailureCode::INDEX_OUT_OF_RANGE);
    EXPECT_NO_THROW(strokes.point(25, 20));
}

} // namespace
} // namespace mojitan
