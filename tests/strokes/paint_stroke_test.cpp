#include "shared/strokes/paint_stroke.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace mojitan {
namespace {

struct Disc {
    float x, y;
};

// A loaded table with the given strokes, each closed by its marker, END_OF_KANJI after them.
KanjiStrokes tableOf(const std::vector<std::vector<StrokePoint>>& strokeList) {
    KanjiStrokes strokes;
    int s = 1;
    for (const auto& points : strokeList) {
        int j = 1;
        for (const auto& point : points) strokes.point(s, j++) = point;
        strokes.point(s, j).x = END_OF_STROKE;
        ++s;
    }
    strokes.point(s, 1).x = END_OF_KANJI;
    strokes.strokeCount = s - 1;
    return strokes;
}

std::vector<Disc> discsOf(const KanjiStrokes& strokes, int s, StrokePaint* result = nullptr) {
    std::vector<Disc> discs;
    StrokePaint paint = paintStroke(strokes, s, [&](float x, float y) { discs.push_back({x, y}); });
    if (result) *result = paint;
    return discs;
}

TEST(PaintStroke, SegmentsArePaintedAtUnitSteps) {
    struct Case {
        const char* name;
        StrokePoint from, to;
        size_t discs;
        Disc first, last;
    };
    const Case cases[] = {
        {"short horizontal: steep, widened by 0.1, one disc", {300, 200}, {310, 200}, 1, {300, 200}, {300, 200}},
        {"vertical", {385, 120}, {385, 440}, 321, {385, 120}, {385, 440}},
        {"flat, y falling by 0.5", {200, 300}, {400, 200}, 201, {200, 300}, {400, 200}},
        {"flat, right to left", {400, 200}, {200, 300}, 201, {200, 300}, {400, 200}},
        {"steep, bottom to top", {385, 440}, {385, 120}, 321, {385, 120}, {385, 440}},
        {"steep and slanted", {300, 100}, {310, 140}, 41, {300, 100}, {310, 140}},
        {"far end short of a whole step", {200, 100}, {200, 110.5f}, 11, {200, 100}, {200, 110}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StrokePaint result;
        auto discs = discsOf(tableOf({{c.from, c.to}}), 1, &result);
        EXPECT_EQ(result, StrokePaint::STROKE_ENDED);
        ASSERT_EQ(discs.size(), c.discs);
        EXPECT_FLOAT_EQ(discs.front().x, c.first.x);
        EXPECT_FLOAT_EQ(discs.front().y, c.first.y);
        EXPECT_FLOAT_EQ(discs.back().x, c.last.x);
        EXPECT_FLOAT_EQ(discs.back().y, c.last.y);
    }
    auto flat = discsOf(tableOf({{{200, 300}, {400, 200}}}), 1);
    EXPECT_FLOAT_EQ(flat[1].x, 201);
    EXPECT_FLOAT_EQ(flat[1].y, 299.5f);
}

TEST(PaintStroke, WalksEverySegmentOfTheStrokeOnly) {
    auto strokes = tableOf({{{200, 100}, {240, 100}, {240, 140}}, {{300, 300}, {300, 310}}});
    EXPECT_EQ(discsOf(strokes, 1).size(), 41u + 41u);
    EXPECT_EQ(discsOf(strokes, 2).size(), 11u);
}

TEST(PaintStroke, ReportsTheEndOfTheKanjiWhereAPointHasXMinusOne) {
    KanjiStrokes strokes = tableOf({{{200, 100}, {240, 100}, {260, 100}}});
    strokes.point(1, 3).x = END_OF_KANJI;  // as the loader leaves it for a point at x = -1
    StrokePaint result;
    auto discs = discsOf(strokes, 1, &result);
    EXPECT_EQ(result, StrokePaint::KANJI_ENDED);
    EXPECT_EQ(discs.size(), 41u);
}

TEST(PaintStroke, NeverReadsOutsideTheStorage) {
    // One point: a single dab, not a band running to the marker's x of 999.
    auto single = discsOf(tableOf({{{250, 250}}}), 1);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_FLOAT_EQ(single[0].x, 250);

    EXPECT_TRUE(discsOf(tableOf({{}}), 1).empty());  // no points at all

    KanjiStrokes full;  // no marker anywhere: the storage ends the stroke
    for (int j = 0; j < POINT_SLOTS; ++j) full.point(1, j) = {200.0f + j, 100};
    EXPECT_EQ(discsOf(full, 1).size(), 19u);  // segments P(1,1)–P(1,2) … P(1,19)–P(1,20), one dab each

    KanjiStrokes any;
    for (int s : {0, -3, 26, 1000}) EXPECT_TRUE(discsOf(any, s).empty()) << s;
}

// The walk as it was before it was narrowed to the picture, for segments small enough to walk
// whole: every disc whose centre lies within reach of the picture, in order.
std::vector<Disc> wholeWalkNearThePicture(StrokePoint a, StrokePoint b) {
    auto near = [](float x, float y) { return x >= -12 && x <= 811 && y >= -12 && y <= 611; };
    std::vector<Disc> discs;
    if (a.x > b.x) std::swap(a, b);
    if (std::fabs(a.x - b.x) < 20) {
        if (a.y > b.y) std::swap(a, b);
        if (b.y == a.y) b.y += 0.1f;
        float g = (b.x - a.x) / (b.y - a.y);
        for (int i = 0; a.y + static_cast<float>(i) <= b.y; ++i) {
            float y = a.y + static_cast<float>(i), x = a.x + (y - a.y) * g;
            if (near(x, y)) discs.push_back({x, y});
        }
    } else {
        float g = (b.y - a.y) / (b.x - a.x);
        for (int i = 0; a.x + static_cast<float>(i) <= b.x; ++i) {
            float x = a.x + static_cast<float>(i), y = a.y + (x - a.x) * g;
            if (near(x, y)) discs.push_back({x, y});
        }
    }
    return discs;
}

TEST(PaintStroke, PaintsTheSameDiscsNearThePictureAsTheWholeWalk) {
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> coordinate(-4000, 4000), near(-40, 840);
    for (int trial = 0; trial < 3000; ++trial) {
        // Half the segments end near the picture, so that many cross its edges.
        StrokePoint a{coordinate(random), coordinate(random)};
        StrokePoint b = trial % 2 ? StrokePoint{near(random), near(random)} : StrokePoint{coordinate(random), coordinate(random)};
        if (trial % 7 == 0) b.x = a.x + 5;  // steep ones too
        std::vector<Disc> painted = discsOf(tableOf({{a, b}}), 1), expected = wholeWalkNearThePicture(a, b);
        ASSERT_EQ(painted.size(), expected.size()) << a.x << "," << a.y << " " << b.x << "," << b.y;
        for (size_t k = 0; k < painted.size(); ++k) {
            ASSERT_EQ(painted[k].x, expected[k].x) << trial << " disc " << k;
            ASSERT_EQ(painted[k].y, expected[k].y) << trial << " disc " << k;
        }
    }
}

TEST(PaintStroke, WorkIsBoundedByThePictureForAnyNumbers) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float big = std::numeric_limits<float>::max();
    struct Case {
        const char* name;
        StrokePoint from, to;
    };
    const Case cases[] = {
        {"ten million pixels down", {0, 0}, {0, 100000000}},
        {"ten million pixels across", {-50000000, 300}, {50000000, 300}},
        {"near 1e30", {-1e30f, 300}, {1e30f, 310}},
        {"steep near 1e30", {400, -1e30f}, {405, 1e30f}},
        {"largest floats", {-big, -big}, {big, big}},
        {"infinite far end", {400, 300}, {inf, 300}},
        {"infinite near end", {-inf, 300}, {400, 300}},
        {"infinite steep", {400, -inf}, {400, inf}},
        {"NaN x", {nan, 300}, {400, 300}},
        {"NaN y", {400, nan}, {400, 300}},
        {"NaN far end", {400, 300}, {nan, nan}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto discs = discsOf(tableOf({{c.from, c.to}}), 1);
        EXPECT_LE(discs.size(), 1700u);  // at most a walk across the picture and a little
        for (const Disc& disc : discs) {
            EXPECT_TRUE(std::isfinite(disc.x) && std::isfinite(disc.y));
            EXPECT_TRUE(disc.x >= -12 && disc.x <= 811 && disc.y >= -12 && disc.y <= 611) << disc.x << "," << disc.y;
        }
    }
    // The long vertical stroke still paints its visible part, a disc per pixel row.
    auto down = discsOf(tableOf({{{100, 0}, {100, 100000000}}}), 1);
    EXPECT_EQ(down.size(), 612u);  // y = 0 … 611
    EXPECT_TRUE(discsOf(tableOf({{{nan, nan}}}), 1).empty());  // a lone dab outside the picture
}

} // namespace
} // namespace mojitan
