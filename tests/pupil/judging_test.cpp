// Judging on the real curriculum: a pupil who presses at each stroke's first point and lets
// go at its last passes every stroke at once; one who traces the next stroke is marked wrong;
// every stroke let go on its start's column is judged at once where it was let go.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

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

// Every stroke of the curriculum that starts on a whole pixel's column, drawn straight along
// that column from its start to the height of its end and let go there (a mouse held still, a
// finger lifted): judged at once at the release, where it was made, and passed exactly when
// that place lies within the release limit of the stroke's end.
TEST(Tracing, EveryCurriculumStrokeLetGoOnItsStartsColumnIsJudgedAtTheRelease) {
    ProgramFolder folder;  // the curriculum's stroke data
    struct Case {
        KanjiStrokes strokes;
        int s;
        float x0, y0;
        int releaseY;
        bool passes;
        double releasedAt = 0;
    };
    std::vector<Case> cases;
    for (const auto& entry : fs::directory_iterator(folder.path() / u8"漢字データ")) {
        const std::u8string name = entry.path().stem().u8string();
        const KanjiStrokes strokes = strokesOf(std::string(name.begin(), name.end()));
        for (int s = 1; s <= strokes.strokeCount; ++s) {
            const StrokePoint start = strokes.point(s, 1), end = strokes.endPoint(s);
            if (start.x != std::floor(start.x)) continue;
            const int releaseY = rounded(end.y);
            cases.push_back({strokes, s, start.x, start.y, releaseY,
                             judgingDistance(start.x, static_cast<float>(releaseY), end.x, end.y) < layout::END_TOLERANCE});
        }
    }
    ASSERT_FALSE(cases.empty());
    PupilScript pupil;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        Case& c = cases[i];
        const int x = static_cast<int>(c.x0);
        pupil.script.at(100 + 400.0 * static_cast<double>(i)).moveTo(x, rounded(c.y0)).press().wait(50).dragTo(
            x, c.releaseY, 100);
        c.releasedAt = pupil.script.cursorMs();
        pupil.script.release();
    }
    pupil.t = pupil.script.cursorMs() + 400;
    pupil.close();
    PupilRun run(pupil, QUICK);
    int judgedLate = 0, misplaced = 0, misjudged = 0, passed = 0;
    ASSERT_TRUE(run.runRoutine([&](Pupil& program) {
        for (const Case& c : cases) {
            program.state.strokes = c.strokes;
            program.state.x0 = c.x0;
            program.state.y0 = c.y0;
            trackDrag(program, c.s);
            const bool passes = checkEnd(program, c.s);
            if (program.screen.backend().nowMicros() / 1000.0 > c.releasedAt + 50) ++judgedLate;
            if (program.state.px != c.x0 || program.state.py != static_cast<float>(c.releaseY)) ++misplaced;
            if (passes != c.passes) ++misjudged;
            passed += passes ? 1 : 0;
        }
    }));
    EXPECT_EQ(judgedLate, 0);
    EXPECT_EQ(misplaced, 0);
    EXPECT_EQ(misjudged, 0);
    ::testing::Test::RecordProperty("strokes_on_a_whole_column", static_cast<int>(cases.size()));
    ::testing::Test::RecordProperty("passed_at_their_release", passed);
    std::printf("strokes starting on a whole column: %zu, passed at the release: %d\n", cases.size(), passed);
}

} // namespace
} // namespace mojitan::pupil::testing
