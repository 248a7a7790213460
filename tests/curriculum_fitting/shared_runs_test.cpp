// Two judges of where a stroke opens: the second judge's flag of an opening run back up
// another stroke, and the fitting's cut of such a run, on strokes made by the tests; and the
// second judge's own map of KanjiVG's strokes onto a glyph drawn by the test.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "shared/screen/surface.h"
#include "shared/strokes/kanji_strokes.h"
#include "tools/curriculum/checks/independent_judge.h"
#include "tools/curriculum/checks/stroke_tracer.h"
#include "tools/curriculum/fitting/opening_runs.h"
#include "tools/curriculum/fitting/pixel_geometry.h"
#include "tools/curriculum/fitting/stroke_sampling.h"

namespace mojitan::curriculum {
namespace {

// 祭's ノ and ㇇ as a test draws them: the ㇇ (stroke 2) opens at the ノ's lower end and runs
// back up it before its own bar begins, as the data of 察 5 did.
const Polyline SWEEP{{300, 215}, {244, 279}};
const Polyline RUNNING_BACK{{244, 279}, {300, 216}, {360, 216}, {250, 360}};

TEST(OpeningRuns, TheSecondJudgeFlagsARunBackUpANeighbourButNotABranchOrACrossing) {
    struct Case {
        const char* what;
        std::vector<Polyline> strokes;
        std::size_t stroke;
        double least, most;  // px of the opening run flagged
        int along;
    };
    const std::vector<Case> cases{
        {"up the neighbour's course", {SWEEP, RUNNING_BACK}, 2, 80, 90, 1},
        // 木's sweep leaves its vertical in the vertical's own direction.
        {"a branch", {{{300, 100}, {300, 400}}, {{300, 200}, {300, 215}, {200, 330}}}, 2, 0, 0, 0},
        {"a crossing", {{{200, 200}, {400, 200}}, {{300, 150}, {300, 300}}}, 2, 0, 0, 0},
        // A ㇕ that opens a few px down the vertical it leaves at once.
        {"the edge it springs from", {{{300, 200}, {300, 400}}, {{300, 206}, {300, 200}, {400, 200}}}, 2, 0,
         RUN_BACK_MIN - 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RunBack run = openingRunBack(c.strokes, c.stroke);
        EXPECT_GE(run.length, c.least);
        EXPECT_LE(run.length, c.most);
        if (run.length >= RUN_BACK_MIN) EXPECT_EQ(run.along, c.along);
    }
}

TEST(OpeningRuns, AStartCarriedUpANeighbourStartsWhereItLeavesIt) {
    std::vector<Polyline> paths{SWEEP, RUNNING_BACK};
    // KanjiVG's ㇇ opens with its bar, where the glyph's does.
    const std::vector<Polyline> placed{SWEEP, {{302, 214}, {362, 214}, {252, 358}}};
    const std::vector<RunCut> cuts = withoutSharedRuns(paths, placed);
    EXPECT_EQ(cuts[0].start + cuts[0].end, 0);
    EXPECT_GT(cuts[1].start, 70);
    EXPECT_LT(judgedDistance(paths[1].front(), {300, 216}), 15);
    EXPECT_EQ(paths[0].size(), SWEEP.size());
    EXPECT_LT(openingRunBack(paths, 2).length, RUN_BACK_MIN);
}

TEST(OpeningRuns, AnEndCarriedOnAlongTheNextStrokesOpeningEndsWhereItCameOntoIt) {
    // 血's ノ, its end carried left along the ㇕'s top bar.
    std::vector<Polyline> paths{{{330, 100}, {290, 180}, {250, 182}}, {{250, 182}, {450, 182}, {450, 400}}};
    const std::vector<Polyline> placed{{{330, 100}, {290, 180}}, {{250, 182}, {450, 182}, {450, 400}}};
    const std::vector<RunCut> cuts = withoutSharedRuns(paths, placed);
    EXPECT_GT(cuts[0].end, 30);
    EXPECT_EQ(cuts[1].start + cuts[1].end, 0);
    EXPECT_LT(std::fabs(paths[0].back().x - 290), 6);
}

TEST(OpeningRuns, ABranchKeepsItsStart) {
    std::vector<Polyline> paths{{{300, 100}, {300, 400}}, {{300, 200}, {300, 215}, {200, 330}}};
    const std::vector<Polyline> placed = paths;
    const std::vector<RunCut> cuts = withoutSharedRuns(paths, placed);
    for (const RunCut& c : cuts) EXPECT_EQ(c.start + c.end, 0);
}

// A glyph of strokes drawn bold (12 px either side, round ends) along each polyline, and data
// that runs from each one's first point to its last.
struct DrawnKanji {
    GlyphInk glyph;
    KanjiStrokes data;
};
DrawnKanji drawnKanji(const std::vector<Polyline>& strokes) {
    DrawnKanji k;
    k.glyph.coverage.assign(static_cast<size_t>(DRAWING_WIDTH) * DRAWING_HEIGHT, 0);
    int s = 0;
    for (const Polyline& line : strokes) {
        for (size_t i = 1; i < line.size(); ++i) {
            const Point2 a = line[i - 1], b = line[i];
            for (int y = 0; y < DRAWING_HEIGHT; ++y)
                for (int x = 0; x < DRAWING_WIDTH; ++x) {
                    const Point2 v = b - a, w = Point2{double(x), double(y)} - a;
                    const double t = std::clamp(dot(w, v) / dot(v, v), 0.0, 1.0);
                    if (length(w - t * v) <= 12) k.glyph.coverage[static_cast<size_t>(y) * DRAWING_WIDTH + x] = 255;
                }
        }
        ++s;
        k.data.point(s, 1) = {static_cast<float>(line.front().x), static_cast<float>(line.front().y)};
        k.data.point(s, 2) = {static_cast<float>(line.back().x), static_cast<float>(line.back().y)};
        k.data.point(s, 3).x = END_OF_STROKE;
        k.data.endPoints[static_cast<size_t>(s)] = k.data.point(s, 2);
    }
    k.data.strokeCount = s;
    k.data.point(s + 1, 1).x = END_OF_KANJI;
    return k;
}

const std::vector<Polyline> SOURCE{{{20, 30}, {90, 30}}, {{55, 10}, {55, 100}}, {{25, 95}, {85, 70}}};
Point2 onGlyph(Point2 p) { return {215 + 3.1 * p.x, 108 + 3.2 * p.y}; }

std::vector<Polyline> denseSource() {
    std::vector<Polyline> dense;
    for (const Polyline& stroke : SOURCE) dense.push_back(resampled(stroke, 0.5));
    return dense;
}

// A glyph that is KanjiVG's strokes drawn bold, moved and scaled: the judge's own map finds
// them again, and presses at their starts and releases at the tips of their ink.
TEST(SecondJudge, ItsMapFindsKanjiVGsStrokesOnTheGlyph) {
    std::vector<Polyline> strokes;
    for (const Polyline& stroke : SOURCE) strokes.push_back({onGlyph(stroke.front()), onGlyph(stroke.back())});
    DrawnKanji k = drawnKanji(strokes);
    const KanjiJudgement judged = judgeKanji(k.glyph, denseSource(), k.data);
    ASSERT_EQ(judged.strokes.size(), 3u);
    EXPECT_LT(judged.fitResidual, 2.0);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_LT(judged.strokes[i].startSum, 12);
        // The ink runs on 12 px past the data's end, round: the release is at its tip.
        const Point2 a = strokes[i].front(), b = strokes[i].back();
        const Point2 tip = b + (12.0 / length(b - a)) * (b - a);
        EXPECT_LT(judgedDistance(judged.strokes[i].release, tip), 8);
        EXPECT_TRUE(judged.strokes[i].passes());
    }
    // The data's first stroke traced from its other end: the press fails, as the programs'.
    std::swap(k.data.point(1, 1), k.data.point(1, 2));
    EXPECT_FALSE(judgeKanji(k.glyph, denseSource(), k.data).strokes[0].startPasses());
}

// The typeface draws the sweep (stroke 3) 70 px longer than KanjiVG and the vertical
// (stroke 2) meeting the bar's end: the release is carried along the sweep's own ink to its
// tip, where the data ends, and never round onto the bar from the vertical's end.
TEST(SecondJudge, ItsReleaseFollowsTheGlyphsOwnInkToTheTip) {
    const Point2 sweepFrom = onGlyph(SOURCE[2].front()), sweepTo = onGlyph(SOURCE[2].back());
    const Point2 longer = sweepTo + (70.0 / length(sweepTo - sweepFrom)) * (sweepTo - sweepFrom);
    DrawnKanji k = drawnKanji({{onGlyph(SOURCE[0].front()), onGlyph(SOURCE[0].back())},
                               {onGlyph(SOURCE[1].front()), onGlyph(SOURCE[1].back())},
                               {sweepFrom, longer}});
    const KanjiJudgement judged = judgeKanji(k.glyph, denseSource(), k.data);
    ASSERT_EQ(judged.strokes.size(), 3u);
    EXPECT_LT(judgedDistance(judged.strokes[2].release, longer), 25);
    EXPECT_TRUE(judged.strokes[2].endPasses());
    EXPECT_LT(judgedDistance(judged.strokes[1].release, onGlyph(SOURCE[1].back())), 25);
}

// Of 十, the typeface bends the vertical's (stroke 2) last 60 px off to the right, where KanjiVG's
// runs straight on: KanjiVG's end, mapped, lies off the ink. The judge brings the vertical's
// last stretch onto its own ink and releases at the bent tail's tip, where the data ends.
TEST(SecondJudge, AnEndOffTheInkIsBroughtOntoItsStrokeAndCarriedToTheTip) {
    const Point2 top = onGlyph(SOURCE[1].front()), foot = onGlyph(SOURCE[1].back());
    const Point2 bend = foot + Point2{0, -60}, tip = foot + Point2{55, 0};
    DrawnKanji k = drawnKanji({{onGlyph(SOURCE[0].front()), onGlyph(SOURCE[0].back())}, {top, bend, tip}});
    std::vector<Polyline> source = denseSource();
    source.pop_back();  // no sweep near the bent tail
    const KanjiJudgement judged = judgeKanji(k.glyph, source, k.data);
    ASSERT_EQ(judged.strokes.size(), 2u);
    EXPECT_TRUE(judged.strokes[1].endPasses()) << judged.strokes[1].endSum;
    EXPECT_LT(judgedDistance(judged.strokes[1].release, tip), 30)
        << judged.strokes[1].release.x << "," << judged.strokes[1].release.y;
}

} // namespace
} // namespace mojitan::curriculum
