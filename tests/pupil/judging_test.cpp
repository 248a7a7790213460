// Judging on the real curriculum: a pupil who presses at each stroke's first point and lets
// go at its last passes every stroke at once; one who traces the next stroke is marked wrong.

#include <gtest/gtest.h>

#include "shared/lists/list_file.h"
#include "shared/records/result_record.h"
#include "shared/files/utf8_path.h"
#include "tests/pupil/tracing_run.h"

namespace mojitan::pupil::testing {
namespace {

TEST(JudgingOnTheCurriculum, ATracerFromFirstToLastPointPassesEveryStrokeOfASampleFromEveryCategory) {
    ProgramFolder folder;
    fs::copy_file(curriculumFolder() / u8"種類.txt", folder.path() / u8"種類.txt");
    int kanjiTraced = 0, strokesTraced = 0;
    for (const std::string& category : readCategoryList()) {
        fs::copy_file(curriculumFolder() / pathFromUtf8(cp932ToUtf8(category + ".txt")),
                      folder.path() / pathFromUtf8(cp932ToUtf8(category + ".txt")));
        const std::vector<std::string> list = readKanjiList(category);
        ASSERT_FALSE(list.empty());
        // First, last and three spread between.
        for (std::size_t i : {std::size_t{0}, list.size() / 4, list.size() / 2, 3 * list.size() / 4, list.size() - 1}) {
            const std::string utf8 = cp932ToUtf8(list[i]);
            const KanjiStrokes strokes = strokesOf(utf8);
            PupilScript pupil;
            pupil.traceAll(strokes).after(100).close();
            TracingRun tracing(pupil, utf8);
            ASSERT_TRUE(tracing.trace()) << utf8 << " in " << cp932ToUtf8(category) << " did not finish";
            EXPECT_EQ(tracing.run.state().repeatFlags[1], 0) << utf8 << ": a stroke needed a second attempt";
            ++kanjiTraced;
            strokesTraced += strokes.strokeCount;
        }
    }
    EXPECT_GE(kanjiTraced, 50);
    std::printf("traced %d kanji, %d strokes\n", kanjiTraced, strokesTraced);
}

TEST(JudgingOnTheCurriculum, PressingTheNextStrokesPathWhenAStrokeIsAskedIsMarkedWrong) {
    ProgramFolder folder;
    folder.addDrive('Q');
    int checked = 0;
    for (const char* utf8 : {"右", "雨", "学", "書", "顔", "議"}) {
        const KanjiStrokes strokes = strokesOf(utf8);
        // Stroke 2 first: its start is where stroke 1 is asked.
        PupilScript pupil;
        pupil.traceStroke(strokes, 2).traceAll(strokes).after(100).close();
        TracingRun tracing(pupil, utf8, PupilMode::MANUAL_TEST);
        ASSERT_TRUE(tracing.trace()) << utf8;
        const float startGap = judgingDistance(strokes.point(2, 1).x, strokes.point(2, 1).y, strokes.point(1, 1).x,
                                               strokes.point(1, 1).y);
        const float endGap = judgingDistance(strokes.endPoint(2).x, strokes.endPoint(2).y, strokes.endPoint(1).x,
                                             strokes.endPoint(1).y);
        if (startGap < 68 && endGap < 60) continue;  // the two strokes are alike: nothing to tell
        ++checked;
        EXPECT_EQ(tracing.run.state().repeatFlags[1], 1) << utf8;
        const auto record = ResultRecord::fromBytes(folder.read(folder.path() / "drives/q/mjtn/1.dat"));
        EXPECT_TRUE(record.mistaken(1)) << utf8;
        for (int s = 2; s <= strokes.strokeCount; ++s) EXPECT_FALSE(record.mistaken(s)) << utf8 << " stroke " << s;
    }
    EXPECT_GE(checked, 5);
}

} // namespace
} // namespace mojitan::pupil::testing
