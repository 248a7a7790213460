// Text: character cells, magnification, transparency and anti-aliasing in the real typeface.

#include <gtest/gtest.h>

#include <cmath>

#include <string>

#include "shared/files/cp932.h"
#include "shared/files/failure.h"
#include "shared/screen/surface.h"
#include "shared/screen/typeface.h"
#include "tests/screen_drawing/drawing_probe.h"

namespace mojitan {
namespace {

using testing::findPixels;
using testing::isInk;
using testing::PixelBox;

Rgb colour(int n) { return Palette::colour(n); }

// Text in colour 15 on a colour-2 ground at (100, 100); returns the surface.
Surface written(const std::string& cp932, int h, int v, double x = 100, double y = 100) {
    Surface s;
    s.fillBox(0, 0, 799, 599, 2);
    s.drawText(x, y, cp932, h, v, 15, Typeface::programTypeface());
    return s;
}

PixelBox inkIn(const Surface& s, int x0, int y0, int x1, int y1) {
    return findPixels(s, [](int, int, Rgb p) { return isInk(p, Palette::colour(2), Palette::colour(15)); }, x0, y0, x1, y1);
}

PixelBox touchedIn(const Surface& s, int x0 = 0, int y0 = 0, int x1 = DRAWING_WIDTH - 1, int y1 = DRAWING_HEIGHT - 1) {
    return findPixels(s, [](int, int, Rgb p) { return !(p == Palette::colour(2)); }, x0, y0, x1, y1);
}

// Without a typeface file in the folder: the bundled curriculum's face, a SemiBold (600)
// emboldened by a third of the regular-to-bold step, em / 72.
TEST(Typeface, TheBundledCurriculumsFaceAtWeight700) {
    Typeface& face = Typeface::programTypeface();
    EXPECT_EQ(face.familyName(), "Klee One");
    EXPECT_EQ(face.styleName(), "SemiBold");
    EXPECT_NE(face.filePath().find("SemiBold"), std::string::npos) << face.filePath();
    EXPECT_EQ(face.emboldening(), std::lround(face.unitsPerEm() / 72.0));
    EXPECT_EQ(&face, &Typeface::programTypeface());
}

TEST(Typeface, GlyphsAreCachedPerCellAndMagnification) {
    Typeface& face = Typeface::programTypeface();
    const GlyphBitmap* arrow = &face.glyph(U'→', 2, 4, 4);
    EXPECT_EQ(arrow, &face.glyph(U'→', 2, 4, 4));
    const GlyphBitmap& wide = face.glyph(U'A', 1, 2, 2);
    const GlyphBitmap& tall = face.glyph(U'A', 1, 1, 2);
    EXPECT_NE(&wide, &tall);
    EXPECT_GT(wide.width, tall.width);
    EXPECT_EQ(wide.height, tall.height);
    EXPECT_THROW(face.glyph(U'A', 3, 1, 1), std::invalid_argument);
    EXPECT_THROW(face.glyph(U'A', 1, 0, 1), std::invalid_argument);
}

TEST(Text, LetterAndColonAtTwoFillTwoHalfCells) {
    Surface s = written("A:"_sj, 2, 2);
    auto all = touchedIn(s);
    EXPECT_GE(all.left, 100);
    EXPECT_GE(all.top, 100);
    EXPECT_LE(all.right, 100 + 36 - 1);
    EXPECT_LE(all.bottom, 100 + 36 - 1);
    auto letter = inkIn(s, 100, 100, 117, 135);
    auto colon = inkIn(s, 118, 100, 135, 135);
    EXPECT_GT(letter.width(), 10);
    EXPECT_GT(letter.height(), 18);
    EXPECT_GT(colon.height(), 10);
    EXPECT_LT(colon.width(), 8);
}

TEST(Text, NumberWithLeadingBlankStartsItsDigitsOneCellIn) {
    Surface s = written(" 12"_sj, 2, 2);
    auto all = touchedIn(s);
    EXPECT_GE(all.left, 100 + 18);
    EXPECT_LE(all.right, 100 + 54 - 1);
    EXPECT_GE(all.top, 100);
    EXPECT_LE(all.bottom, 100 + 36 - 1);
    EXPECT_FALSE(inkIn(s, 118, 100, 135, 135).empty());
    EXPECT_FALSE(inkIn(s, 136, 100, 153, 135).empty());
}

TEST(Text, CellsAdvanceByHalfAndFullWidth) {
    // Each entry: text, magnification, the cell boundaries its ink must respect.
    // fills: whether the glyph's ink reaches over most of the cell both ways.
    struct Case { std::string text; int h, v; int cellWidth; int cellHeight; bool fills; };
    for (const Case& c : {Case{"右"_sj, 1, 1, 18, 18, true}, Case{"右"_sj, 1, 2, 18, 36, true},
                          Case{"A"_sj, 1, 2, 9, 36, true}, Case{"W"_sj, 1, 1, 9, 18, true},
                          Case{"W"_sj, 3, 3, 27, 54, true}, Case{"右"_sj, 3, 1, 54, 18, true},
                          Case{"ｱ"_sj, 2, 2, 18, 36, true}, Case{"→"_sj, 4, 4, 72, 72, false},
                          Case{"右"_sj, 15, 15, 270, 270, true}}) {
        Surface s = written(c.text, c.h, c.v, 200, 100);
        auto all = touchedIn(s);
        ASSERT_FALSE(all.empty()) << cp932ToUtf8(c.text);
        EXPECT_GE(all.left, 200) << cp932ToUtf8(c.text) << " " << c.h << "x" << c.v;
        EXPECT_LE(all.right, 200 + c.cellWidth - 1) << cp932ToUtf8(c.text) << " " << c.h << "x" << c.v;
        EXPECT_GE(all.top, 100) << cp932ToUtf8(c.text) << " " << c.h << "x" << c.v;
        EXPECT_LE(all.bottom, 100 + c.cellHeight - 1) << cp932ToUtf8(c.text) << " " << c.h << "x" << c.v;
        // The ink spans most of the cell: the glyph is scaled to it, not merely placed in it.
        if (!c.fills) continue;
        auto ink = inkIn(s, 0, 0, 799, 599);
        EXPECT_GT(ink.height(), c.cellHeight / 2) << cp932ToUtf8(c.text) << " " << c.h << "x" << c.v;
        EXPECT_GT(ink.width(), c.cellWidth / 2) << cp932ToUtf8(c.text) << " " << c.h << "x" << c.v;
    }
    // Double height keeps the width and doubles the height of the ink.
    auto normal = inkIn(written("右"_sj, 1, 1), 0, 0, 799, 599);
    auto tall = inkIn(written("右"_sj, 1, 2), 0, 0, 799, 599);
    EXPECT_NEAR(tall.width(), normal.width(), 2);
    EXPECT_NEAR(tall.height(), 2 * normal.height(), 2);
    // A run of mixed characters: every character begins where the cells before it end.
    Surface run = written("1画目"_sj, 1, 2);
    EXPECT_EQ(touchedIn(run, 100, 0, 108, 599).empty(), false);
    EXPECT_GT(inkIn(run, 109, 0, 126, 599).count, 20);
    EXPECT_GT(inkIn(run, 127, 0, 144, 599).count, 20);
    EXPECT_TRUE(touchedIn(run, 145, 0, 799, 599).empty());
}

TEST(Text, TransparentOverABoxAndSmooth) {
    Surface s;
    s.fillBox(0, 0, 799, 599, 2);
    s.fillBox(490, 490, 570, 580, 13);
    s.drawText(495, 495, "→"_sj, 4, 4, 0, Typeface::programTypeface());
    int box = 0, ink = 0, blended = 0;
    for (int y = 495; y < 567; ++y)
        for (int x = 495; x < 567; ++x) {
            Rgb p = s.pixel(x, y);
            if (p == colour(13)) ++box;
            else if (p == colour(0)) ++ink;
            else if (isInk(p, colour(13), colour(0)) || isInk(p, colour(0), colour(13))) ++blended;
            else ADD_FAILURE() << "pixel " << x << "," << y << " is neither box, ink nor a blend of them";
        }
    EXPECT_GT(box, 72 * 72 / 2);  // the box shows between the strokes
    EXPECT_GT(ink, 100);
    EXPECT_GT(blended, 50);       // anti-aliased edges
    // The box around the cell is untouched.
    EXPECT_EQ(s.pixel(490, 490), colour(13));
    EXPECT_EQ(s.pixel(570, 580), colour(13));
}

TEST(Text, ClippedAtTheEdgesAndEmptyTextDrawsNothing) {
    Surface s;
    s.fillBox(0, 0, 799, 599, 2);
    Typeface& face = Typeface::programTypeface();
    const auto v0 = s.version();
    s.drawText(100, 100, "", 2, 2, 15, face);
    s.drawText(900, 100, "右"_sj, 2, 2, 15, face);
    EXPECT_EQ(s.version(), v0);
    s.drawText(-180, -180, "右"_sj, 20, 20, 15, face);
    s.drawText(700, 500, "右右右右右右"_sj, 8, 8, 15, face);
    EXPECT_GT(touchedIn(s, 0, 0, 179, 179).count, 100);
    EXPECT_GT(touchedIn(s, 700, 500, 799, 599).count, 100);
}

TEST(Text, BadMagnificationOrColourFailsWithCode5) {
    Surface s;
    Typeface& face = Typeface::programTypeface();
    for (auto [h, v, c] : {std::tuple{0, 1, 0}, {1, 0, 0}, {-2, 2, 0}, {1, 1, 16}, {1, 1, -1}}) {
        try {
            s.drawText(10, 10, "A"_sj, h, v, c, face);
            ADD_FAILURE() << h << "x" << v << " colour " << c << " was accepted";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.number(), 5);
        }
    }
}

TEST(Text, DamagedBytesStillTakeTheirCells) {
    // An unassigned single byte takes a half-width cell, so the letter after it stays in
    // the second cell; a lead byte at the very end takes one cell and draws nothing odd.
    Surface s = written(std::string("\xA0") + "A" + "\x81", 1, 1);
    auto letter = inkIn(s, 109, 100, 117, 117);
    EXPECT_GT(letter.count, 5);
    EXPECT_TRUE(touchedIn(s, 118 + 9, 0, 799, 599).empty());
}

// The model kanji's geometry is what the stroke data is fitted to: at (200, 100) and 20 × 20
// the ink of 右 in Klee One SemiBold, emboldened to weight 700 (by em / 72, 5 px to the right
// and upwards at this size), lies exactly here. Changing the cell, scaling, baseline or
// emboldening moves it and means regenerating the stroke data.
constexpr int MODEL_LEFT = 214, MODEL_TOP = 126, MODEL_RIGHT = 540, MODEL_BOTTOM = 444, MODEL_COUNT = 29229;
TEST(Text, ModelKanjiGeometryIsFixed) {
    Typeface& face = Typeface::programTypeface();
    if (face.familyName() != "Klee One") GTEST_SKIP() << "measured for Klee One";
    Surface s;
    s.fillBox(0, 0, 799, 599, 15);
    s.drawText(200, 100, "右"_sj, 20, 20, 14, face);
    auto ink = findPixels(s, [](int, int, Rgb p) { return isInk(p, Palette::colour(15), Palette::colour(14)); });
    EXPECT_EQ(ink.left, MODEL_LEFT);
    EXPECT_EQ(ink.top, MODEL_TOP);
    EXPECT_EQ(ink.right, MODEL_RIGHT);
    EXPECT_EQ(ink.bottom, MODEL_BOTTOM);
    EXPECT_EQ(ink.count, MODEL_COUNT);
}

} // namespace
} // namespace mojitan
