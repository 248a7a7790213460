/*
 * Checks the steps that turn a dense line into a stroke of a few stored points, and the painting
 * rules those steps depend on. Boxes of ink become a glyph field, which gives the half width of
 * the bars and the ground on which strokes are masked and sampled. Polylines pass through
 * toKanjiStrokes before painting, and the program's own paintStroke serves as the reference for
 * what a stroke covers. Each test builds its own input, and the random one has a fixed seed, so
 * runs repeat and their order is free.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "shared/screen/surface.h"
#include "shared/strokes/paint_stroke.h"
#include "tools/curriculum/fitting/brush_mask.h"
#include "tools/curriculum/fitting/stroke_fitting.h"
#include "tools/curriculum/fitting/stroke_sampling.h"
#include "tools/curriculum/glyph/glyph_field.h"

namespace mojitan::curriculum {
namespace {

// Coverage of the whole area with the given boxes inked.
GlyphInk inkOf(const std::vector<std::array<int, 4>>& boxes) {
    // Box bounds are inclusive: {200, 300, 600, 320} inks 21 rows, hence a half width of 10.5.
    // Boxes may overlap, as a crossing is just set to 255 twice, but they must lie inside the
    // drawing area because nothing clips them here.
    GlyphInk g;
    g.coverage.assign(static_cast<size_t>(DRAWING_WIDTH) * DRAWING_HEIGHT, 0);
    for (const auto& [x0, y0, x1, y1] : boxes)
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) g.coverage[static_cast<size_t>(y) * DRAWING_WIDTH + x] = 255;
    return g;
}

TEST(GlyphField, StrokeHalfWidthIsHalfTheWidthOfTheBars) {
    struct Case {
        std::vector<std::array<int, 4>> boxes;
        double halfWidth;
        const char* why;
    };
    // The last case tells a typical width from an average: the bars are equally long with half
    // widths 10.5, 10.5 and 30.5, whose mean of about 17.2 would miss the tolerance of 1.
    const std::vector<Case> cases{
        {{{200, 300, 600, 320}}, 10.5, "one bar 21 px high"},
        {{{200, 300, 600, 340}}, 20.5, "one bar 41 px high"},
        {{{200, 200, 600, 226}, {380, 100, 406, 500}}, 13.5, "a cross of 27 px bars: the crossing is a few pixels"},
        {{{200, 200, 600, 220}, {200, 300, 600, 320}, {200, 400, 600, 460}}, 10.5, "two thin bars outweigh one wide"},
    };
    for (const Case& c : cases) EXPECT_NEAR(makeGlyphField(inkOf(c.boxes)).strokeHalfWidth, c.halfWidth, 1.0) << c.why;
    EXPECT_EQ(makeGlyphField(inkOf({{200, 300, 600, 320}}), INSIDE).strokeHalfWidth, 0) << "no skeleton, no measure";
}

TEST(CoordinateText, OneDecimalAtMostAndNoTrailingZero) {
    // 299.96 must carry into the whole number and then lose its ".0", -0.01 must not come out as
    // "-0", and 463.25, an exact tie in binary, goes up.
    const std::vector<std::pair<double, std::string>> cases{
        {212.5, "212.5"}, {300.0, "300"}, {300.04, "300"}, {299.96, "300"}, {212.46, "212.5"},
        {-3.5, "-3.5"},   {-0.01, "0"},   {0.0, "0"},       {463.25, "463.3"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(coordinateText(value), text) << value;
}

TEST(SegmentPainting, ClosedOnlyWhereTheBrushLoopReachesTheFarEndInSmallSteps) {
    struct Case {
        Point2 a, b;
        bool closed;
        const char* why;
    };
    // The pair ending at x = 320 and x = 319 pins the switch between the two rules: 300 rows
    // shared among 20 column steps leave gaps of 15 px, while one column less makes the loop step
    // by rows.
    const std::vector<Case> cases{
        {{300, 200}, {310, 200}, false, "level and shorter than 20: one disc at the left end"},
        {{300, 200}, {330, 200}, true, "level and long: a disc per pixel"},
        {{385, 120}, {385, 440}, true, "vertical"},
        {{300, 100}, {320, 400}, false, "flat by the rule (dx = 20) but steep: discs 15 px apart"},
        {{300, 100}, {319, 400}, true, "steep: a disc per row"},
        {{300, 200}, {319, 201.5}, false, "steep by the rule, nearly level: discs far apart"},
        {{330, 200}, {300, 210}, true, "right to left is painted from the left end"},
    };
    for (const Case& c : cases) EXPECT_EQ(segmentPaintsClosed(c.a, c.b), c.closed) << c.why;
}

TEST(BrushMask, PaintsExactlyWhatTheProgramsBrushPaints) {
    const GlyphInk ink = inkOf({{250, 150, 500, 400}});
    const GlyphField field = makeGlyphField(ink, 0);
    std::mt19937 random(3);
    std::uniform_real_distribution<double> x(230, 520), y(130, 420);
    for (int trial = 0; trial < 12; ++trial) {
        std::vector<Polyline> lines(1);
        const int points = 2 + trial % 5;
        for (int k = 0; k < points; ++k)
            lines[0].push_back({roundCoordinate(x(random)), roundCoordinate(y(random))});
        // Replaces the points of the first trial after they were drawn, so the random sequence of
        // the later trials stays the same. It guarantees one level segment shorter than 20 px,
        // which random points would hardly give.
        if (trial == 0) lines[0] = {{300, 200}, {310, 200}};
        const KanjiStrokes strokes = toKanjiStrokes(lines);
        std::vector<std::uint8_t> mask(static_cast<size_t>(field.width) * field.height, 0);
        paintStrokeMask(strokes, 1, field, mask);
        Surface surface;
        surface.clear(Rgb{255, 255, 255});
        paintStroke(strokes, 1, [&](float px, float py) { surface.drawEllipse(px, py, 10, 1, 0, Fill::FILLED); });
        // Both pictures are read in drawing coordinates; field.index turns them into a place in
        // the mask, which covers just the field's window. Paint outside that window is not
        // compared.
        for (int py = field.top; py < field.top + field.height; ++py)
            for (int px = field.left; px < field.left + field.width; ++px)
                ASSERT_EQ(mask[field.index(px, py)] != 0, surface.pixel(px, py) == (Rgb{0, 0, 0}))
                    << "trial " << trial << " at " << px << "," << py;
    }
}

TEST(SampleStroke, FewPointsBothEndsKeptAndEveryEndOnTheInk) {
    const GlyphInk ink = inkOf({{200, 190, 600, 230}, {380, 100, 420, 500}});
    const GlyphField field = makeGlyphField(ink);
    struct Case {
        Polyline dense;
        size_t most;
        const char* what;
    };
    // All four lines stay inside the 41 px bars, so an end found off the ink comes from the
    // sampling. The zigzag swings 20 times in 360 rows, more than 19 points can follow, and so
    // tests the upper limit.
    Polyline straight, arc, zigzag, shortLevel;
    for (int i = 0; i <= 150; ++i) straight.push_back({220 + 2.0 * i, 210 + 0.01 * i});
    for (int i = 0; i <= 180; ++i) arc.push_back({220 + 2.0 * i, 210 + 8 * std::sin(i / 180.0 * 3.14159)});
    for (int i = 0; i <= 360; ++i) zigzag.push_back({400 + 15 * std::sin(i * 0.35), 110.0 + i});  // needs many points
    for (int i = 0; i <= 12; ++i) shortLevel.push_back({385.0 + i, 205.2});
    const std::vector<Case> cases{{straight, 2, "a straight line"},
                                  {arc, 10, "a gentle bow"},
                                  {zigzag, 19, "a line too wiggly for 19 points"},
                                  {shortLevel, 3, "a short level stroke"}};
    for (const Case& c : cases) {
        // The size is asserted before front() and back() are used, since both need a non-empty
        // line.
        const Polyline points = sampleStroke(c.dense, field);
        ASSERT_GE(points.size(), 2u) << c.what;
        EXPECT_LE(points.size(), c.most) << c.what;
        for (const Point2& p : points) {
            // Rounding again must change nothing: the sampler has to hand out coordinates that are
            // already rounded.
            EXPECT_DOUBLE_EQ(p.x, roundCoordinate(p.x)) << c.what;
            EXPECT_DOUBLE_EQ(p.y, roundCoordinate(p.y)) << c.what;
        }
        for (const Point2& p : {points.front(), points.back()})
            EXPECT_TRUE(ink.ink(static_cast<int>(std::floor(p.x + 0.5)), static_cast<int>(std::floor(p.y + 0.5))))
                << c.what;
        EXPECT_NEAR(points.front().x, c.dense.front().x, 1.0) << c.what;
        EXPECT_NEAR(points.back().x, c.dense.back().x, 1.0) << c.what;
    }
    // The short level stroke still paints a disc at each end.
    const Polyline level = sampleStroke(shortLevel, field);
    const KanjiStrokes strokes = toKanjiStrokes({level});
    std::vector<Point2> centres;
    paintStroke(strokes, 1, [&](float x, float y) { centres.push_back({x, y}); });
    // A 12 px level segment alone gets one disc at its left end, so both ends are looked for among
    // the brush centres actually painted.
    auto reached = [&](Point2 p) {
        for (const Point2& c : centres)
            if (std::hypot(c.x - p.x, c.y - p.y) <= 1.5) return true;
        return false;
    };
    EXPECT_TRUE(reached(level.front()));
    EXPECT_TRUE(reached(level.back()));
}

} // namespace
} // namespace mojitan::curriculum
