#include "shared/strokes/paint_stroke.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace mojitan
