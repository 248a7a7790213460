// Where fitted strokes start and end, judged as a child traces them: on small glyphs made
// for each way an end used to go wrong, and on real kanji from KanjiVG and the program typeface.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

#include "shared/files/cp932.h"
#include "shared/screen/surface.h"
#include "tools/curriculum/checks/quality.h"
#include "tools/curriculum/checks/independent_judge.h"
#include "tools/curriculum/checks/stroke_tracer.h"
#include "tools/curriculum/checks/tracer_exceptions.h"
#include "tools/curriculum/fitting/brush_mask.h"
#include "tools/curriculum/fitting/pixel_geometry.h"
#include "tools/curriculum/fitting/source_placement.h"
#include "tools/curriculum/fitting/stroke_fitting.h"
#include "tools/curriculum/fitting/stroke_tips.h"
#include "tools/curriculum/glyph/glyph_ink.h"
#include "tools/curriculum/output/stroke_order_sheet.h"
#include "tools/curriculum/sources/kanjivg.h"
#include "tools/curriculum/sources/utf8_text.h"

namespace mojitan::curriculum {
namespace {

// Bands of ink drawn into an empty drawing area.
struct Glyph {
    GlyphInk ink;
    Glyph() { ink.coverage.assign(static_cast<size_t>(DRAWING_WIDTH) * DRAWING_HEIGHT, 0); }
    Glyph& band(Point2 a, Point2 b, double radius) {
        for (int y = 0; y < DRAWING_HEIGHT; ++y)
            for (int x = 0; x < DRAWING_WIDTH; ++x) {
                const double vx = b.x - a.x, vy = b.y - a.y;
                const double t = std::clamp(((x - a.x) * vx + (y - a.y) * vy) / (vx * vx + vy * vy), 0.0, 1.0);
                if (std::hypot(x - (a.x + t * vx), y - (a.y + t * vy)) <= radius)
                    ink.coverage[static_cast<size_t>(y) * DRAWING_WIDTH + x] = 255;
            }
        return *this;
    }
};

// A straight source stroke in the 109 box, densely sampled.
Polyline sourceLine(Point2 a, Point2 b) {
    Polyline p;
    for (int i = 0; i <= 40; ++i) p.push_back({a.x + (b.x - a.x) * i / 40, a.y + (b.y - a.y) * i / 40});
    return p;
}

void expectTracerPasses(const FittedKanji& fitted, const std::string& name) {
    const std::vector<StrokeTrace> traces = judgeTracer(toKanjiStrokes(fitted.strokes), fitted.tracer, fitted.mapped);
    ASSERT_EQ(traces.size(), fitted.strokes.size());
    for (size_t s = 0; s < traces.size(); ++s) {
        if (isTracerException(name, static_cast<int>(s + 1))) continue;  // reviewed on the sheets
        const StrokeTrace& t = traces[s];
        const Polyline& line = fitted.strokes[s];
        SCOPED_TRACE(name + " stroke " + std::to_string(s + 1) + " from (" + std::to_string(line.front().x) + ", " +
                     std::to_string(line.front().y) + ") to (" + std::to_string(line.back().x) + ", " +
                     std::to_string(line.back().y) + ")");
        EXPECT_LT(t.startSum, TRACER_START_LIMIT);
        EXPECT_LT(t.endSum, TRACER_END_LIMIT);
        EXPECT_FALSE(t.retraces()) << "retraces " << t.retrace << " px";
        EXPECT_FALSE(t.wrongOrderPasses) << "the next stroke's start is accepted";
    }
}

TEST(StrokeEnds, AnEndAtATJunctionStaysOnItsOwnStroke) {
    // 丄: a vertical that ends on a long bar. Carried on along the bar's ink, its end would
    // run off sideways; it must end where the vertical meets the bar.
    Glyph g;
    g.band({380, 140}, {380, 400}, 10).band({230, 410}, {530, 410}, 10);
    const FittedKanji fitted = fitStrokes(g.ink, {sourceLine({54.5, 12}, {54.5, 94}), sourceLine({9, 94}, {100, 94})},
                                           strokesFailingTracer);
    ASSERT_TRUE(fitted.ok) << fitted.problem;
    const Point2 end = fitted.strokes[0].back();
    EXPECT_NEAR(end.x, 380, 6);
    EXPECT_GT(end.y, 385);
    expectTracerPasses(fitted, "丄");
}

TEST(StrokeEnds, AStartNextToAnotherStrokesInkStaysOnItsOwnInk) {
    // 卜: a vertical and a dot whose ink starts 8 px right of it; the source starts the dot
    // on the vertical. The dot's first point must lie on the dot, not on the vertical.
    Glyph g;
    g.band({330, 130}, {330, 440}, 10).band({358, 250}, {430, 320}, 9);
    const FittedKanji fitted =
        fitStrokes(g.ink, {sourceLine({39, 9}, {39, 103}), sourceLine({41, 43}, {69, 66})}, strokesFailingTracer);
    ASSERT_TRUE(fitted.ok) << fitted.problem;
    const Point2 start = fitted.strokes[1].front();
    EXPECT_GT(start.x, 350);  // right of the vertical's ink (x 320 … 340)
    EXPECT_TRUE(g.ink.ink(static_cast<int>(std::lround(start.x)), static_cast<int>(std::lround(start.y))));
    expectTracerPasses(fitted, "卜");
}

TEST(StrokeEnds, ASharpCornerTurnsWithoutRunningBackOverItself) {
    // ㄥ-like: down and then sharply back up to the right, with a pointed foot. The corner is
    // turned, not entered and left again along the same line.
    Glyph g;
    g.band({300, 140}, {300, 400}, 10).band({300, 400}, {500, 330}, 10).band({300, 400}, {282, 418}, 6);
    Polyline source = sourceLine({30.3, 12}, {30.3, 91});
    const Polyline rise = sourceLine({30.3, 91}, {90.9, 70});
    source.insert(source.end(), rise.begin() + 1, rise.end());
    const FittedKanji fitted = fitStrokes(g.ink, {source}, strokesFailingTracer);
    ASSERT_TRUE(fitted.ok) << fitted.problem;
    const KanjiQuality q = measureKanji("レ", g.ink, toKanjiStrokes(fitted.strokes));
    EXPECT_GE(q.coverage(), 0.97);
    EXPECT_LE(q.offInk(), 0.04);
    expectTracerPasses(fitted, "レ");
}

TEST(StrokeCourse, RetraceMeasureTellsRunningBackFromTurningSharply) {
    struct Case {
        Polyline line;
        double least, most;
        const char* what;
    };
    const std::vector<Case> cases{
        {{{300, 200}, {400, 200}}, 0, 0, "a straight stroke"},
        {{{300, 200}, {400, 200}, {340, 200}}, 55, 62, "out 100 px and back 60 along the same line"},
        {{{300, 200}, {400, 200}, {330, 230}}, 0, 0.5, "a corner of about 25 degrees (厶)"},
        {{{300, 200}, {400, 200}, {400, 300}, {300, 300}}, 0, 0, "two right-angle turns (コ)"},
        {{{300, 200}, {360, 200}, {300, 200.5}, {360, 201}}, 50, 62, "a zigzag that runs back and forth again"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_GE(longestRetrace(c.line), c.least);
        EXPECT_LE(longestRetrace(c.line), c.most);
    }
}

TEST(StrokeCourse, AnExcursionOutAndBackAndAReturningEndAreCut) {
    // A spike 12 px out of a straight line and back, and an end that turns back 15 px.
    const Polyline spiked{{300, 200}, {350, 200}, {350, 212}, {350, 200}, {420, 200}, {405, 200}};
    const Polyline cut = withoutExcursions(spiked);
    for (const Point2& p : cut) EXPECT_NEAR(p.y, 200, 0.6);
    EXPECT_NEAR(cut.back().x, 420, 3);
    EXPECT_LT(longestRetrace(cut), 3);
    EXPECT_NEAR(cut.front().x, 300, 0.01);
}

// A kanji from KanjiVG fitted onto the model glyph as the generator does.
struct RealFit {
    std::string kanji;
    std::vector<Polyline> source;
    GlyphInk glyph;
    FittedKanji fitted;
    // The share of the glyph's skeleton the programs' brush paints along the fitted strokes.
    double coverage() const { return measureKanji(kanji, glyph, toKanjiStrokes(fitted.strokes)).coverage(); }
};

// Empty, with the failure added, when the source or the fit is missing.
std::optional<RealFit> fitRealKanji(const std::string& kanji) {
    const std::filesystem::path kanjiVg = MOJITAN_KANJIVG_DIR;
    const KanjiVgStrokes source = readKanjiVgStrokes(kanjiVg, decodeUtf8(kanji)[0]);
    if (!source.ok) {
        ADD_FAILURE() << kanji << ": " << source.problem << " (run make setup)";
        return std::nullopt;
    }
    RealFit f{kanji, source.strokes, renderModelGlyph(toCp932(kanji)), {}};
    f.fitted = fitStrokes(f.glyph, f.source, strokesFailingTracer);
    if (!f.fitted.ok) {
        ADD_FAILURE() << kanji << ": " << f.fitted.problem;
        return std::nullopt;
    }
    return f;
}

// The distance from p to the nearest point of a polyline.
double distanceToLine(Point2 p, const Polyline& line) {
    double best = 1e18;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const Point2 v = line[i + 1] - line[i], w = p - line[i];
        const double ll = dot(v, v);
        const double t = ll > 0 ? std::clamp(dot(w, v) / ll, 0.0, 1.0) : 0.0;
        best = std::min(best, length(w - t * v));
    }
    return best;
}

// Fits each kanji, checks that the tracers pass every stroke, and writes the strokes with the
// tracer's points to a snapshot for review.
void expectFittedKanjiPassTheTracers(const std::vector<std::string>& names, const std::string& snapshot,
                                     const std::string& title, int columns) {
    std::vector<FittedKanji> all;
    for (const std::string& kanji : names) {
        const std::optional<RealFit> f = fitRealKanji(kanji);
        ASSERT_TRUE(f);
        expectTracerPasses(f->fitted, kanji);
        all.push_back(f->fitted);
    }
    std::vector<KanjiStrokes> loaded;
    for (const FittedKanji& f : all) loaded.push_back(toKanjiStrokes(f.strokes));
    std::vector<SheetKanji> tiles;
    for (size_t i = 0; i < all.size(); ++i) tiles.push_back({names[i], &loaded[i], &all[i].tracer, {}});
    const std::filesystem::path file = std::filesystem::path(MOJITAN_BINARY_DIR) / "snapshots" / snapshot;
    std::filesystem::create_directories(file.parent_path());
    writeStrokeOrderSheet(file, title, tiles, columns, 1.0);
}

// The kanji whose strokes used to start or end in the wrong place, run backwards, or double
// back: fitted onto the program typeface's glyph, every stroke passes the tracer.
TEST(StrokeEnds, RealKanjiStartAndEndWhereAChildTracesThem) {
    expectFittedKanjiPassTheTracers({"音", "省", "吸", "筋", "心", "言", "糸", "表"}, "curriculum-stroke-ends.png",
                                    "始点と終点", 4);
}

// 扌 and 牛 draw their rising stroke on past the vertical much farther than KanjiVG does:
// its end goes on over the crossing to the glyph's tip, and the whole stroke is painted.
TEST(StrokeEnds, ARisingStrokeReachesItsTipPastTheVertical) {
    struct Case { const char* kanji; size_t rising; double tipX; };
    for (const Case& c : {Case{"打", 2, 350}, Case{"物", 3, 330}}) {
        const std::optional<RealFit> f = fitRealKanji(c.kanji);
        ASSERT_TRUE(f);
        EXPECT_GT(f->fitted.strokes[c.rising].back().x, c.tipX) << c.kanji;
        EXPECT_GE(f->coverage(), 0.985) << c.kanji;
        expectTracerPasses(f->fitted, c.kanji);
    }
}

// 都 and 察: a part inside a part (者's 日, 祭's right half) is fitted against the skeleton
// nearer to it than to the rest of the kanji as the rest is placed by then, so the stroke
// starts on its own glyph stroke, not on the long ノ or the stroke beside it.
TEST(StrokeEnds, APartWithinAPartStartsOnItsOwnStroke) {
    expectFittedKanjiPassTheTracers({"都", "察"}, "curriculum-inner-parts.png", "部分の中の部分", 2);
}

// Where the typeface bends a stroke's start into a serif (八's right sweep, 手's top ノ) or
// draws a tail longer than KanjiVG's, the end goes on over the glyph's skeleton to the end
// of its line: the whole stroke is painted, and the child presses at the serif's tip.
TEST(StrokeEnds, AStartBentIntoASerifReachesItsTip) {
    // The stroke, and the box its first point must lie in (the serif's last 20 px).
    struct Case { const char* kanji; size_t stroke; double x0, y0, x1, y1; };
    for (const Case& c : {Case{"八", 1, 365, 145, 395, 175}, Case{"手", 0, 425, 125, 460, 160}}) {
        const std::optional<RealFit> f = fitRealKanji(c.kanji);
        ASSERT_TRUE(f);
        const Point2 first = f->fitted.strokes[c.stroke].front();
        EXPECT_TRUE(first.x >= c.x0 && first.x <= c.x1 && first.y >= c.y0 && first.y <= c.y1)
            << c.kanji << " starts at (" << first.x << ", " << first.y << ")";
        EXPECT_GE(f->coverage(), 0.99) << c.kanji;
        expectTracerPasses(f->fitted, c.kanji);
    }
}

// 辶 wraps round the rest with its sweep, so no split of the kanji leaves a gap (or only a
// chance one: 追's two dots above the rest); the typeface draws its zigzag taller than
// KanjiVG. Placed on their own beside the sweep, the dot and the zigzag land on the glyph's:
// the zigzag starts at the left end of its top bar, where a child presses.
TEST(StrokeEnds, TheZigzagOfAnEnclosingRadicalStartsOnItsTopBar) {
    for (const char* kanji : {"近", "連", "運", "述", "迷", "追"}) {
        const std::optional<RealFit> f = fitRealKanji(kanji);
        ASSERT_TRUE(f);
        EXPECT_TRUE(hasEnclosingStroke(f->source)) << kanji;
        const Polyline& zigzag = f->fitted.strokes[f->fitted.strokes.size() - 2];
        EXPECT_LT(zigzag.front().x, 245) << kanji;
        EXPECT_LT(zigzag.front().y, 265) << kanji << ": the zigzag starts below its top bar";
        EXPECT_GE(f->coverage(), 0.99) << kanji;
        expectTracerPasses(f->fitted, kanji);
    }
    // Two parts side by side are no enclosure.
    const KanjiVgStrokes side = readKanjiVgStrokes(MOJITAN_KANJIVG_DIR, decodeUtf8("林")[0]);
    ASSERT_TRUE(side.ok);
    EXPECT_FALSE(hasEnclosingStroke(side.strokes));
}

// 町's 田 is drawn taller in the typeface than KanjiVG's, its top bar 25 px above where the
// usual fit of the part looks for it. A fit that looks farther is tried too and kept, as it
// covers more of the glyph with no stroke failing: ㇕ starts at 田's top-left corner.
TEST(StrokeEnds, APartDrawnTallerStartsItsBarAtTheCorner) {
    const std::optional<RealFit> f = fitRealKanji("町");
    ASSERT_TRUE(f);
    const Point2 corner = f->fitted.strokes[1].front();
    EXPECT_LT(corner.x, 255);
    EXPECT_LT(corner.y, 182);
    EXPECT_GE(f->coverage(), 0.99);
    expectTracerPasses(f->fitted, "町");
}

// 阜's 𠂤 has four bars one above the other, spaced evenly by the typeface and unevenly by
// KanjiVG: no scale and offset puts each on its own (the usual fit left two on one bar and
// the lowest bar bare). Warped in height bar by bar, in order, each stroke lands on its bar.
TEST(StrokeEnds, BarsOneAboveTheOtherLandEachOnItsOwn) {
    const std::optional<RealFit> f = fitRealKanji("阜");
    ASSERT_TRUE(f);
    // Strokes 3 to 6 start on 𠂤's four bars, top to bottom, at least 30 px apart.
    for (size_t s = 3; s < 6; ++s)
        EXPECT_GT(f->fitted.strokes[s].front().y, f->fitted.strokes[s - 1].front().y + 30) << "stroke " << s + 1;
    EXPECT_GE(f->coverage(), 0.99);
    expectTracerPasses(f->fitted, "阜");
}

// A start is never carried back along another stroke's ink, where KanjiVG's stroke starts
// further back than the glyph's: 疑's sweep started on its bar's left end, 難's sweep up its
// ノ, 節's dot on the ⺮'s first stroke, 俵's sweep on the crossing, 察's ㇇ up its ノ, 知's ㇕
// up 口's left side. None opens by running back up another stroke, and 難's, 節's and 俵's
// start on their own ink, more than 10 px from every other stroke (at weight 700 疑's sweep
// starts on the bar it crosses, a few px from the bar's course).
TEST(StrokeEnds, AStartIsNeverCarriedBackAlongAnotherStrokesInk) {
    struct Case { const char* kanji; size_t stroke; bool apart; };
    for (const Case& c : {Case{"疑", 6, false}, Case{"難", 9, true}, Case{"節", 2, true}, Case{"俵", 9, true},
                          Case{"察", 4, false}, Case{"知", 6, false}}) {
        const std::optional<RealFit> f = fitRealKanji(c.kanji);
        ASSERT_TRUE(f);
        const RunBack run = openingRunBack(f->fitted.strokes, c.stroke + 1);
        EXPECT_LT(run.length, RUN_BACK_MIN) << c.kanji << " " << c.stroke + 1 << " runs back up stroke " << run.along;
        const Point2 start = f->fitted.strokes[c.stroke].front();
        for (size_t s = 0; c.apart && s < f->fitted.strokes.size(); ++s) {
            if (s == c.stroke) continue;
            EXPECT_GT(distanceToLine(start, f->fitted.strokes[s]), 10.0)
                << c.kanji << " " << c.stroke + 1 << " starts on stroke " << s + 1;
        }
        expectTracerPasses(f->fitted, c.kanji);
    }
}

// At weight 700 a stroke's ink joins the stroke it ends on, and the walk out to its tip ran
// on along that stroke: 就's and 昼's ㇕ along the bar below their foot, 察's crown and 弟's
// and 道's 丷 down the stroke they meet, 養's ㇕ along 良's. The end stays where KanjiVG's
// stroke ends, on the stroke it meets.
TEST(StrokeEnds, AnEndThatMeetsAnotherStrokeEndsOnIt) {
    struct Case { const char* kanji; size_t stroke; };
    for (const Case& c : {Case{"就", 3}, Case{"昼", 0}, Case{"察", 2}, Case{"弟", 1}, Case{"道", 1}, Case{"養", 11}}) {
        const std::optional<RealFit> f = fitRealKanji(c.kanji);
        ASSERT_TRUE(f);
        EXPECT_LT(judgedDistance(f->fitted.strokes[c.stroke].back(), f->fitted.mapped[c.stroke].back()), 30.0)
            << c.kanji << " " << c.stroke + 1 << " ends at (" << f->fitted.strokes[c.stroke].back().x << ", "
            << f->fitted.strokes[c.stroke].back().y << ")";
        expectTracerPasses(f->fitted, c.kanji);
    }
}

// 送's 丷: its right stroke's ink joins the bar below it. A child lets go on the bar, and the
// tracer's release lies on it, not across it at the bar's lower edge.
TEST(StrokeEnds, TheTracerLetsGoOnTheStrokeAJoinEndsOn) {
    const std::optional<RealFit> f = fitRealKanji("送");
    ASSERT_TRUE(f);
    const Point2 release = f->fitted.tracer[1].release;
    EXPECT_LT(distanceToLine(release, f->fitted.strokes[2]), 8.0)
        << "released at (" << release.x << ", " << release.y << ")";
    expectTracerPasses(f->fitted, "送");
}

// 費: 弗's sweep runs on past 貝's top-left corner to its own tip. 貝's ㇕ starts at that
// corner, not back along the sweep's tail, and the sweep reaches its tip.
TEST(StrokeEnds, AStartStaysOnTheStrokeItSpringsFromShortOfAThirdStrokesInk) {
    const std::optional<RealFit> f = fitRealKanji("費");
    ASSERT_TRUE(f);
    const Polyline& sweep = f->fitted.strokes[3];
    const Polyline& corner = f->fitted.strokes[6];
    EXPECT_LT(judgedDistance(corner.front(), f->fitted.mapped[6].front()), 20.0)
        << "貝's ㇕ starts at (" << corner.front().x << ", " << corner.front().y << ")";
    EXPECT_GT(corner.front().x, sweep.back().x + 40) << "the sweep ends right of where 貝 starts";
    const RunBack run = openingRunBack(f->fitted.strokes, 7);
    EXPECT_LT(run.length, RUN_BACK_MIN) << "貝's ㇕ runs back up stroke " << run.along;
    expectTracerPasses(f->fitted, "費");
}

// 多's first ノ: the typeface draws it on up past where the ㇇ begins beside it, far above
// KanjiVG's start. The ノ starts at its own top, above the ㇇'s start, so all of it is traced.
TEST(StrokeEnds, AStartRunsOnPastAStrokeBeginningBesideIt) {
    const std::optional<RealFit> f = fitRealKanji("多");
    ASSERT_TRUE(f);
    const Point2 slash = f->fitted.strokes[0].front(), bend = f->fitted.strokes[1].front();
    EXPECT_LT(slash.y, bend.y - 20) << "the ノ starts at (" << slash.x << ", " << slash.y << ")";
    EXPECT_GT(slash.x, bend.x + 10) << "the ノ starts at (" << slash.x << ", " << slash.y << ")";
    EXPECT_GE(f->coverage(), 0.99);
    expectTracerPasses(f->fitted, "多");
}

// 毋 in 母, 毎, 海, 毒 and 梅: KanjiVG slants the ㇄'s bottom down into the ㇆, where the
// typeface draws it flat and on past the ㇆'s side to a tail. The ㇄ runs on across the ㇆ to
// the tail's tip, right of the whole ㇆ and above its foot.
TEST(StrokeEnds, AnEndRunsOnAcrossTheStrokeKanjiVgSlantsItOnto) {
    struct Case { const char* kanji; size_t bend, hook; };
    for (const Case& c : {Case{"母", 0, 1}, Case{"毎", 2, 3}, Case{"海", 5, 6}, Case{"毒", 4, 5}, Case{"梅", 6, 7}}) {
        const std::optional<RealFit> f = fitRealKanji(c.kanji);
        ASSERT_TRUE(f);
        const Point2 end = f->fitted.strokes[c.bend].back();
        double hookRight = 0, hookFoot = 0;
        for (const Point2& p : f->fitted.strokes[c.hook]) hookRight = std::max(hookRight, p.x), hookFoot = std::max(hookFoot, p.y);
        EXPECT_GT(end.x, hookRight + 20) << c.kanji << " ends at (" << end.x << ", " << end.y << ")";
        EXPECT_LT(end.y, hookFoot - 20) << c.kanji << " ends at (" << end.x << ", " << end.y << ")";
        expectTracerPasses(f->fitted, c.kanji);
    }
}

// Of the placements that paint all of the skeleton, the one with no stroke failing the tracer
// is kept: 辶's zigzag neither runs back over its first corner (近, 進, 速) nor starts at it
// (運), and 激's ノ no longer starts within reach of the next stroke's start.
TEST(StrokeEnds, AsMuchCoverWithFewerStrokesFailingWins) {
    expectFittedKanjiPassTheTracers({"近", "進", "速", "運", "激"}, "curriculum-fewer-failing.png", "失敗の少ない置き方", 5);
}

// The typeface turns some hooks less than KanjiVG, or draws them long: 也's hook runs flat
// down-left where KanjiVG's points up-left, 勹's runs far back left from a wide stroke.
// The end follows the glyph's own hook out to its tip.
TEST(StrokeEnds, AHookTheTypefaceTurnsLessEndsAtItsTip) {
    // The hooked stroke and how far left of its vertical (at x) the hook must end.
    struct Case { const char* kanji; size_t stroke; double verticalX; };
    for (const Case& c : {Case{"他", 2, 490}, Case{"包", 1, 470}}) {
        const std::optional<RealFit> f = fitRealKanji(c.kanji);
        ASSERT_TRUE(f);
        EXPECT_LT(f->fitted.strokes[c.stroke].back().x, c.verticalX - 30) << c.kanji;
        EXPECT_GE(f->coverage(), 0.99) << c.kanji;
        expectTracerPasses(f->fitted, c.kanji);
    }
}

} // namespace
} // namespace mojitan::curriculum
