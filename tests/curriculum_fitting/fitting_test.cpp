#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "shared/files/cp932.h"
#include "shared/screen/surface.h"
#include "tools/curriculum/checks/quality.h"
#include "tools/curriculum/checks/stroke_tracer.h"
#include "tools/curriculum/fitting/brush_mask.h"
#include "tools/curriculum/fitting/stroke_fitting.h"
#include "tools/curriculum/glyph/glyph_ink.h"
#include "tools/curriculum/output/contact_sheet.h"

namespace mojitan::curriculum {
namespace {

// A 十 of two bars 21 px thick, as a typeface might draw it in the model cell, and its
// strokes in the source box: horizontal first, a little off where the glyph has them.
GlyphInk crossGlyph() {
    GlyphInk g;
    g.coverage.assign(static_cast<size_t>(DRAWING_WIDTH) * DRAWING_HEIGHT, 0);
    auto box = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) g.coverage[static_cast<size_t>(y) * DRAWING_WIDTH + x] = 255;
    };
    box(230, 260, 540, 280);  // centre line y = 270, x 230 … 540
    box(370, 130, 390, 430);  // centre line x = 380, y 130 … 430
    return g;
}

std::vector<Polyline> crossSource() {
    auto line = [](Point2 a, Point2 b) {
        Polyline p;
        for (int i = 0; i <= 40; ++i) p.push_back({a.x + (b.x - a.x) * i / 40, a.y + (b.y - a.y) * i / 40});
        return p;
    };
    // In the box 109 px ≙ 360 window px: y 50 is window 265, x 54 is window 378.
    return {line({14, 50}, {96, 52}), line({54, 12}, {55, 97})};
}

TEST(FitStrokes, PutsEveryStrokeOnItsBarInTheSourceOrderFromEndToEnd) {
    const GlyphInk glyph = crossGlyph();
    const FittedKanji fitted = fitStrokes(glyph, crossSource(), strokesFailingTracer);
    ASSERT_TRUE(fitted.ok) << fitted.problem;
    ASSERT_EQ(fitted.strokes.size(), 2u);
    const Polyline& across = fitted.strokes[0];
    const Polyline& down = fitted.strokes[1];
    for (const Polyline& s : fitted.strokes) {
        EXPECT_GE(s.size(), 2u);
        EXPECT_LE(s.size(), 19u);
    }
    // On the centre lines, within a pixel or two.
    for (const Point2& p : across) EXPECT_NEAR(p.y, 270, 2.0);
    for (const Point2& p : down) EXPECT_NEAR(p.x, 380, 2.0);
    // Drawn in the source's direction, ends a brush radius or so inside the bars' ends.
    EXPECT_NEAR(across.front().x, 240, 4.0);
    EXPECT_NEAR(across.back().x, 530, 4.0);
    EXPECT_NEAR(down.front().y, 140, 4.0);
    EXPECT_NEAR(down.back().y, 420, 4.0);

    const KanjiQuality q = measureKanji("十", glyph, toKanjiStrokes(fitted.strokes));
    EXPECT_EQ(q.strokeEndsOffInk, 0);
    EXPECT_GE(q.coverage(), 0.99);
    EXPECT_LE(q.offInk(), 0.02);
}

TEST(FitStrokes, EndsAtTheFootOfTheSourceStrokeWhereTheGlyphHasAHookTheSourceLacks) {
    // 丁: a bar across the top, then a vertical whose foot turns sharply up to the left; the
    // source's vertical has no hook. The stroke ends where the source's does, at the foot,
    // without growing the glyph's hook back up over itself.
    GlyphInk g;
    g.coverage.assign(static_cast<size_t>(DRAWING_WIDTH) * DRAWING_HEIGHT, 0);
    auto set = [&](int x, int y) { g.coverage[static_cast<size_t>(y) * DRAWING_WIDTH + x] = 255; };
    for (int y = 130; y <= 150; ++y)
        for (int x = 230; x <= 530; ++x) set(x, y);
    for (int y = 140; y <= 430; ++y)
        for (int x = 370; x <= 390; ++x) set(x, y);
    for (int y = 0; y < DRAWING_HEIGHT; ++y)  // a band 16 px thick from (380, 425) up-left to (320, 385)
        for (int x = 300; x < 400; ++x) {
            const double t = std::clamp(((x - 380.0) * -60 + (y - 425.0) * -40) / (60.0 * 60 + 40 * 40), 0.0, 1.0);
            if (std::hypot(x - (380 - 60 * t), y - (425 - 40 * t)) <= 8) set(x, y);
        }
    Polyline top, bar;
    for (int i = 0; i <= 40; ++i) top.push_back({9 + 91.0 * i / 40, 12.4});
    for (int i = 0; i <= 40; ++i) bar.push_back({54.5, 12.4 + 85.0 * i / 40});
    const FittedKanji fitted = fitStrokes(g, {top, bar}, strokesFailingTracer);
    ASSERT_TRUE(fitted.ok) << fitted.problem;
    const Polyline& down = fitted.strokes[1];
    EXPECT_NEAR(down.back().x, 380, 6.0);  // at the foot, not up the hook
    EXPECT_GT(down.back().y, 400);
    const std::vector<StrokeTrace> traces = judgeTracer(toKanjiStrokes(fitted.strokes), fitted.tracer, fitted.mapped);
    for (const StrokeTrace& t : traces) {
        EXPECT_TRUE(t.startPasses()) << t.startSum;
        EXPECT_TRUE(t.endPasses()) << t.endSum;
        EXPECT_FALSE(t.retraces()) << t.retrace;
    }
}

TEST(FitStrokes, NamesWhatCannotBeFitted) {
    const GlyphInk glyph = crossGlyph();
    GlyphInk empty;
    empty.coverage.assign(static_cast<size_t>(DRAWING_WIDTH) * DRAWING_HEIGHT, 0);
    EXPECT_FALSE(fitStrokes(empty, crossSource(), strokesFailingTracer).ok);
    EXPECT_FALSE(fitStrokes(glyph, {}, strokesFailingTracer).ok);
    const FittedKanji tooMany = fitStrokes(glyph, std::vector<Polyline>(25, crossSource()[0]), strokesFailingTracer);
    EXPECT_FALSE(tooMany.ok);
    EXPECT_NE(tooMany.problem.find("25"), std::string::npos);
}

TEST(MeasureKanji, CountsMissedSkeletonPaintOffTheInkAndEndsOffTheInk) {
    const GlyphInk glyph = crossGlyph();
    // Only the horizontal bar painted, its first point 40 px above the ink.
    const KanjiStrokes one = toKanjiStrokes({{{240, 230}, {240, 270}, {530, 270}}});
    const KanjiQuality q = measureKanji("十", glyph, one);
    EXPECT_EQ(q.strokeCount, 1);
    EXPECT_EQ(q.strokeEndsOffInk, 1);
    EXPECT_LT(q.coverage(), 0.7);  // the vertical bar's skeleton is left
    EXPECT_GT(q.coverage(), 0.4);
    EXPECT_GT(q.offInk(), 0.03);   // the detour above the bar
    EXPECT_GT(q.skeletonPixels, 500);
    EXPECT_EQ(q.skeletonPainted + (q.skeletonPixels - q.skeletonPainted), q.skeletonPixels);
}

TEST(QualityReport, SummaryByNearestRankWrittenAndReadBack) {
    std::vector<KanjiQuality> qualities;
    for (int i = 1; i <= 20; ++i) {
        KanjiQuality q;
        q.kanji = "字" + std::to_string(i);
        q.strokeCount = 3;
        q.skeletonPixels = 1000;
        q.skeletonPainted = 1000 - i;  // 99.9 % … 98.0 %
        q.paintedPixels = 10000;
        q.paintedOffInk = 10 * i;  // 0.1 % … 2.0 %
        qualities.push_back(q);
    }
    qualities[4].strokeEndsOffInk = 1;
    const QualitySummary s = summarizeQuality(qualities);
    EXPECT_DOUBLE_EQ(s.coverageMedian, 0.989);  // the 10th smallest of 20
    EXPECT_DOUBLE_EQ(s.coverageP5, 0.980);      // the smallest (rank ceil(1.0) = 1)
    EXPECT_DOUBLE_EQ(s.offInkMedian, 0.010);
    EXPECT_DOUBLE_EQ(s.offInkP95, 0.019);       // the 19th smallest
    EXPECT_EQ(s.kanjiWithEndsOffInk, 1);
    EXPECT_FALSE(s.thresholdsMet());  // an end off the ink fails, whatever the shares
    EXPECT_EQ(worstKanji(qualities, 3).front(), 4u);

    const std::filesystem::path file = std::filesystem::path(MOJITAN_BINARY_DIR) / "curriculum-fitting-report.txt";
    writeQualityReport(file, qualities, {{"龘", "the typeface has no glyph"}}, 12.5);
    const QualityReportFigures read = readQualityReport(file);
    EXPECT_EQ(read.summary.kanjiCount, 20);
    EXPECT_EQ(read.leftOutCount, 1);
    EXPECT_EQ(read.summary.kanjiWithEndsOffInk, 1);
    EXPECT_NEAR(read.summary.coverageMedian, 0.989, 1e-4);
    EXPECT_NEAR(read.summary.offInkP95, 0.019, 1e-4);
    EXPECT_FALSE(read.thresholdsMet);

    qualities[4].strokeEndsOffInk = 0;
    writeQualityReport(file, qualities, {});
    EXPECT_TRUE(readQualityReport(file).thresholdsMet);
    EXPECT_THROW(readQualityReport(file.string() + ".missing"), std::runtime_error);
}

TEST(ModelGlyph, InkOfTheProgramTypefaceInsideTheModelCell) {
    const GlyphInk one = renderModelGlyph("一"_sj);
    int inkPixels = 0, outside = 0;
    for (int y = 0; y < DRAWING_HEIGHT; ++y)
        for (int x = 0; x < DRAWING_WIDTH; ++x)
            if (one.ink(x, y)) {
                ++inkPixels;
                if (x < layout::MODEL_KANJI_X || x >= layout::MODEL_KANJI_X + layout::MODEL_KANJI_CELL ||
                    y < layout::MODEL_KANJI_Y || y >= layout::MODEL_KANJI_Y + layout::MODEL_KANJI_CELL)
                    ++outside;
            }
    EXPECT_GT(inkPixels, 3000);  // a bar some 300 px long and 16–25 px thick
    EXPECT_LT(inkPixels, 12000);
    EXPECT_EQ(outside, 0);
    EXPECT_THROW(renderModelGlyph("A"), std::invalid_argument);
    EXPECT_THROW(renderModelGlyph("一二"_sj), std::invalid_argument);
}

TEST(ContactSheet, WritesAPictureOfTheChosenKanji) {
    const GlyphInk glyph = renderModelGlyph("一"_sj);
    const FittedKanji fitted = fitStrokes(glyph, {{{12, 54}, {54, 53}, {97, 54}}}, strokesFailingTracer);
    ASSERT_TRUE(fitted.ok) << fitted.problem;
    const std::vector<KanjiStrokes> loaded{toKanjiStrokes(fitted.strokes)};
    const std::vector<KanjiQuality> q{measureKanji("一", glyph, loaded[0])};
    EXPECT_GE(q[0].coverage(), 0.97);
    const std::filesystem::path file = std::filesystem::path(MOJITAN_BINARY_DIR) / "snapshots" / "curriculum-fitting-sheet.png";
    std::filesystem::create_directories(file.parent_path());
    std::filesystem::remove(file);
    writeContactSheet(file, q, loaded, {0}, 8, 1.0);
    EXPECT_GT(std::filesystem::file_size(file), 1000u);
    EXPECT_THROW(writeContactSheet(file, q, loaded, {1}), std::invalid_argument);
}

} // namespace
} // namespace mojitan::curriculum
