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

// A glyph that is KanjiVG's strokes drawn bold, moved and scaled: the judge's own map finds
// them again, and presses and releases at their ends.
TEST(SecondJudge, ItsMapFindsKanjiVGsStrokesOnTheGlyph) {
    const std::vector<Polyline> source{{{20, 30}, {90, 30}}, {{55, 10}, {55, 100}}, {{25, 95}, {85, 70}}};
    auto onGlyph = [](Point2 p) { return Point2{215 + 3.1 * p.x, 108 + 3.2 * p.y}; };
    GlyphInk glyph;
    glyph.coverage.assign(static_cast<size_t>(DRAWING_WIDTH) * DRAWING_HEIGHT, 0);
    KanjiStrokes data;
    int s = 0;
    for (const Polyline& stroke : source) {
        const Point2 a = onGlyph(stroke.front()), b = onGlyph(stroke.back());
        for (int y = 0; y < DRAWING_HEIGHT; ++y)
            for (int x = 0; x < DRAWING_WIDTH; ++x) {
                const Point2 v = b - a, w = Point2{double(x), double(y)} - a;
                const double t = std::clamp(dot(w, v) / dot(v, v), 0.0, 1.0);
                if (length(w - t * v) <= 12) glyph.coverage[static_cast<size_t>(y) * DRAWING_WIDTH + x] = 255;
            }
        ++s;
        data.point(s, 1) = {static_cast<float>(a.x), static_cast<float>(a.y)};
        data.point(s, 2) = {static_cast<float>(b.x), static_cast<float>(b.y)};
        data.point(s, 3).x = END_OF_STROKE;
        data.endPoints[static_cast<size_t>(s)] = data.point(s, 2);
    }
    data.strokeCount = s;
    data.point(s + 1, 1).x = END_OF_KANJI;
    std::vector<Polyline> dense;
    for (const Polyline& stroke : source) dense.push_back(resampled(stroke, 0.5));
    const KanjiJudgement judged = judgeKanji(glyph, dense, data);
    ASSERT_EQ(judged.strokes.size(), 3u);
    EXPECT_LT(judged.fitResidual, 2.0);
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k + 1);
        EXPECT_LT(judged.strokes[k].startSum, 12);
        EXPECT_LT(judged.strokes[k].endSum, 12);
        EXPECT_TRUE(judged.strokes[k].passes());
    }
    // The data's first stroke traced from its other end: the press fails, as the programs'.
    std::swap(data.point(1, 1), data.point(1, 2));
    EXPECT_FALSE(judgeKanji(glyph, dense, data).strokes[0].startPasses());
}

} // namespace
} // namespace mojitan::curriculum
