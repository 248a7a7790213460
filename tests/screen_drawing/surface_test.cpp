// Boxes, lines, ellipses, the palette and clipping on the 800 × 600 surface.

#include <gtest/gtest.h>

#include <vector>

#include "shared/files/failure.h"
#include "shared/screen/image.h"
#include "shared/screen/surface.h"
#include "tests/screen_drawing/drawing_probe.h"

namespace mojitan {
namespace {

using testing::changedPixels;
using testing::pixelsOfColour;

// Paints shapes on fresh surfaces and measures the result. Shapes go in by colour number, and the
// checks turn the same number into RGB through colour(). pixelsOfColour gives the bounding box and
// count of one colour, while changedPixels compares a surface with a copy taken before drawing.
// patterned() supplies the busy ground for tests that must notice a stray or unrestored pixel. No
// surface is shared between tests, so they can run in any order.
Rgb colour(int n) { return Palette::colour(n); }

// A picture with a different colour almost everywhere, so xor and "untouched" mean something.
Surface patterned() {
    Surface s;
    // Sixteen columns of 50 pixels cover x = 0 to 799 without a gap, so no pixel keeps the colour
    // of a new surface.
    for (int i = 0; i < 16; ++i) s.fillBox(i * 50, 0, i * 50 + 49, 599, i);
    // Bands 10 rows high start every 20 rows, so the columns still show between them. Stepping by
    // 7 modulo 16 gives 0, 7, 14, 5 and so on, so neighbouring bands differ.
    for (int i = 0; i < 30; ++i) s.fillBox(0, i * 20, 799, i * 20 + 9, (i * 7) % 16);
    return s;
}

TEST(Palette, SixteenColoursByNumber) {
    const std::vector<Rgb> expected{
        {0, 0, 0},     {128, 128, 128}, {0, 0, 128},   {0, 0, 255},     {128, 0, 0},   {255, 0, 0},
        {128, 0, 128}, {255, 0, 255},   {0, 128, 0},   {0, 255, 0},     {0, 128, 128}, {0, 255, 255},
        {128, 128, 0}, {255, 255, 0},   {192, 192, 192}, {255, 255, 255}};
    for (int n = 0; n < 16; ++n) EXPECT_EQ(Palette::colour(n), expected[static_cast<std::size_t>(n)]) << n;
}

TEST(Palette, NumberOutsideFailsWithCode5AtTheCallersStep) {
    Surface s;
    for (int bad : {16, 17, 255, -1}) {
        // The refused call must stay exactly two lines below this one, because its own line number
        // is what stepLine() has to report. Inserting or removing a line between them breaks the
        // test.
        const int line = __LINE__ + 2;
        try {
            s.fillBox(0, 0, 10, 10, bad);
            ADD_FAILURE() << bad << " was accepted";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.number(), 5);
            EXPECT_EQ(failure.stepLine(), line);
        }
    }
    EXPECT_THROW(s.drawBox(0, 0, 1, 1, 16), Failure);
    EXPECT_THROW(s.drawLine(0, 0, 1, 1, 16), Failure);
    EXPECT_THROW(s.drawEllipse(5, 5, 3, 1, 16, Fill::FILLED), Failure);
    EXPECT_EQ(s.version(), 0u);  // nothing was painted by a refused call
}

TEST(FillBox, CornersIncludedInEitherOrder) {
    struct Case { double x1, y1, x2, y2; };
    // The first four cases name the same two corners in every order. In the fifth, 19.5 and 129.6
    // round up to 20 and 130, 60.4 goes down to 60 and 169.5 up to 170, so one expectation serves
    // all five.
    for (Case c : {Case{20, 130, 60, 170}, {60, 170, 20, 130}, {20, 170, 60, 130}, {60, 130, 20, 170},
                   // real coordinates round to the nearest pixel
                   {19.5, 129.6, 60.4, 169.5}}) {
        Surface s;
        s.fillBox(c.x1, c.y1, c.x2, c.y2, 5);
        auto red = pixelsOfColour(s, colour(5));
        EXPECT_EQ(red.left, 20);
        EXPECT_EQ(red.top, 130);
        // Both edges belong to the box: 60 - 20 + 1 = 41.
        EXPECT_EQ(red.width(), 41);
        EXPECT_EQ(red.height(), 41);
        EXPECT_EQ(red.count, 41 * 41);
    }
    Surface s;
    s.fillBox(7, 9, 7, 9, 15);
    EXPECT_EQ(pixelsOfColour(s, colour(15)).count, 1);
}

TEST(FillBox, ClippedToTheArea) {
    Surface s;
    s.fillBox(0, 0, 1024, 764, 13);
    EXPECT_EQ(pixelsOfColour(s, colour(13)).count, DRAWING_WIDTH * DRAWING_HEIGHT);
    Surface t;
    t.fillBox(-50, -40, 10, 20, 9);
    t.fillBox(790, 590, 5000, 5000, 9);
    t.fillBox(900, 0, 1000, 100, 9);  // wholly outside: nothing, and no change
    auto green = pixelsOfColour(t, colour(9));
    // The first box keeps x = 0 to 10 and y = 0 to 20, the second x = 790 to 799 and y = 590 to
    // 599. They do not overlap, so the counts add up to 231 + 100 = 331.
    EXPECT_EQ(green.count, 11 * 21 + 10 * 10);
}

TEST(DrawBox, OneLineOutlineInteriorUntouched) {
    Surface before = patterned();
    Surface s = before;
    s.drawBox(60, 170, 20, 130, 15);
    for (int x = 20; x <= 60; ++x) {
        EXPECT_EQ(s.pixel(x, 130), colour(15));
        EXPECT_EQ(s.pixel(x, 170), colour(15));
    }
    for (int y = 130; y <= 170; ++y) {
        EXPECT_EQ(s.pixel(20, y), colour(15));
        EXPECT_EQ(s.pixel(60, y), colour(15));
    }
    // The bounding box of the differences shows that nothing outside the outline was touched; the
    // interior needs the separate loop below.
    auto changed = changedPixels(s, before);
    EXPECT_EQ(changed.left, 20);
    EXPECT_EQ(changed.right, 60);
    EXPECT_EQ(changed.top, 130);
    EXPECT_EQ(changed.bottom, 170);
    for (int y = 131; y < 170; ++y)
        for (int x = 21; x < 60; ++x) ASSERT_EQ(s.pixel(x, y), before.pixel(x, y)) << x << "," << y;
}

TEST(DrawBox, DashDotHasAllFourCornersAndGaps) {
    Surface s;
    s.drawBox(204, 104, 565, 458, 1, LineStyle::DASH_DOT);
    for (auto [x, y] : {std::pair{204, 104}, {565, 104}, {565, 458}, {204, 458}})
        EXPECT_EQ(s.pixel(x, y), colour(1)) << x << "," << y;
    auto grey = pixelsOfColour(s, colour(1));
    EXPECT_EQ(grey.left, 204);
    EXPECT_EQ(grey.right, 565);
    EXPECT_EQ(grey.top, 104);
    EXPECT_EQ(grey.bottom, 458);
    // Here this is 722 + 708 = 1430, so the count must lie between 476 and 1072. A pattern that
    // lights half its steps gives about 715, and the loose bounds leave the phase of the dashes on
    // each side open.
    const int perimeter = 2 * (565 - 204) + 2 * (458 - 104);
    EXPECT_GT(grey.count, perimeter / 3);
    EXPECT_LT(grey.count, perimeter * 3 / 4);
}

TEST(DrawLine, BothEndPixelsAndOnePixelPerStep) {
    struct Case { int x1, y1, x2, y2; };
    for (Case c : {Case{385, 99, 385, 463}, {199, 281, 570, 281}, {10, 10, 100, 40}, {100, 40, 10, 10},
                   {50, 300, 20, 500}, {0, 0, 599, 599}, {5, 5, 5, 5}}) {
        Surface s;
        s.drawLine(c.x1, c.y1, c.x2, c.y2, 15);
        EXPECT_EQ(s.pixel(c.x1, c.y1), colour(15));
        EXPECT_EQ(s.pixel(c.x2, c.y2), colour(15));
        auto white = pixelsOfColour(s, colour(15));
        // The longer direction sets the number of steps: (10, 10) to (100, 40) moves 90 across and
        // 30 down, so 91 pixels. A line from a point to itself is one pixel.
        EXPECT_EQ(white.count, std::max(std::abs(c.x2 - c.x1), std::abs(c.y2 - c.y1)) + 1);
        EXPECT_EQ(white.width(), std::abs(c.x2 - c.x1) + 1);
        EXPECT_EQ(white.height(), std::abs(c.y2 - c.y1) + 1);
    }
}

TEST(DrawLine, DashDotIsARepeatingPartOfTheSolidLine) {
    Surface solid, dashed;
    solid.drawLine(199, 281, 570, 281, 1);
    dashed.drawLine(199, 281, 570, 281, 1, LineStyle::DASH_DOT);
    std::string pattern;
    for (int x = 199; x <= 570; ++x) {
        bool on = dashed.pixel(x, 281) == colour(1);
        // A dashed pixel may be lit only where the solid line is lit too; gaps always pass.
        EXPECT_TRUE(!on || solid.pixel(x, 281) == colour(1));
        pattern += on ? '#' : '.';
    }
    // A long dash, a gap, a short dot, a gap, repeating from the start point.
    EXPECT_EQ(pattern.substr(0, 48), "#########......###......#########......###......");
    EXPECT_EQ(dashed.pixel(199, 280), colour(0));
    // Vertical and diagonal lines follow the same pattern along their length.
    Surface vertical;
    vertical.drawLine(385, 99, 385, 463, 1, LineStyle::DASH_DOT);
    // One period is 9 on, 6 off, 3 on, 6 off, which makes 24 steps. Only the first period of the
    // horizontal line is used as the model, repeated along all 365 pixels.
    for (int i = 0; i <= 463 - 99; ++i)
        EXPECT_EQ(vertical.pixel(385, 99 + i) == colour(1), pattern[static_cast<std::size_t>(i % 24)] == '#') << i;
}

TEST(DrawLine, ClippedAndFarCoordinatesCostNothing) {
    Surface s;
    s.drawLine(-100, 300, 900, 300, 15);
    EXPECT_EQ(pixelsOfColour(s, colour(15)).count, 800);
    Surface t;
    // These lines are 2e12 and 2e15 steps long and end far beyond the range of a 32-bit int, so
    // walking them pixel by pixel would never finish in a test run.
    t.drawLine(-1e12, 10, 1e12, 10, 15);
    t.drawLine(400, -1e15, 400, 1e15, 15, LineStyle::DASH_DOT);
    auto white = pixelsOfColour(t, colour(15));
    EXPECT_EQ(white.left, 0);
    EXPECT_EQ(white.right, 799);
    EXPECT_EQ(white.top, 0);
    // The dashes keep their phase from the far start point: 1e15 % 24 is 16 at row 0 and 15 at row
    // 599, both in the short dash (steps 15 to 17). Counted from the clipped edge instead, row 599
    // would be step 23, a gap.
    EXPECT_EQ(white.bottom, 599);
    Surface u;
    u.drawLine(900, 0, 1000, 599, 15);  // wholly outside
    EXPECT_TRUE(pixelsOfColour(u, colour(15)).empty());
}

TEST(DrawEllipse, BoundingBoxWithBothCorners) {
    struct Case { double cx, cy, r, aspect; int left, top, width, height; };
    // The radius is the half width and radius times aspect the half height: 50 and 0.3 give 15,
    // hence 22 - 15 = 7 for the top and 31 rows. The centre (300.4, 200.6) acts as (300, 201).
    // Radius 0 leaves one pixel, aspect 0 a single row.
    for (Case c : {Case{520, 22, 50, 0.3, 470, 7, 101, 31}, {530, 535, 60, 1, 470, 475, 121, 121},
                   {300.4, 200.6, 10, 1, 290, 191, 21, 21}, {582, 135, 1, 1, 581, 134, 3, 3},
                   {100, 100, 0, 1, 100, 100, 1, 1}, {100, 100, 20, 0, 80, 100, 41, 1},
                   {100, 100, 10, 2.5, 90, 75, 21, 51}}) {
        Surface s;
        s.drawEllipse(c.cx, c.cy, c.r, c.aspect, 3, Fill::FILLED);
        auto blue = pixelsOfColour(s, colour(3));
        EXPECT_EQ(blue.left, c.left) << c.cx << "," << c.cy << " r " << c.r;
        EXPECT_EQ(blue.top, c.top) << c.cx << "," << c.cy << " r " << c.r;
        EXPECT_EQ(blue.width(), c.width) << c.cx << "," << c.cy << " r " << c.r;
        EXPECT_EQ(blue.height(), c.height) << c.cx << "," << c.cy << " r " << c.r;
        Surface o;
        o.drawEllipse(c.cx, c.cy, c.r, c.aspect, 3, Fill::OUTLINE);
        auto outline = pixelsOfColour(o, colour(3));
        EXPECT_EQ(outline.left, c.left);
        EXPECT_EQ(outline.top, c.top);
        EXPECT_EQ(outline.width(), c.width);
        EXPECT_EQ(outline.height(), c.height);
    }
}

TEST(DrawEllipse, DiscIsRoundAndSolid) {
    Surface s;
    s.drawEllipse(400, 300, 10, 1, 15, Fill::FILLED);
    int count = 0;
    for (int dy = -10; dy <= 10; ++dy)
        for (int dx = -10; dx <= 10; ++dx) {
            bool in = s.pixel(400 + dx, 300 + dy) == colour(15);
            count += in;
            // Symmetric in all eight directions, and everything well inside is painted.
            EXPECT_EQ(in, s.pixel(400 + dy, 300 + dx) == colour(15));
            EXPECT_EQ(in, s.pixel(400 - dx, 300 + dy) == colour(15));
            // Offsets up to distance 10 must be painted and those beyond 11 must not; the ring
            // between is left to the rounding of the edge.
            if (dx * dx + dy * dy <= 100) {
                EXPECT_TRUE(in) << dx << "," << dy;
            }
            if (dx * dx + dy * dy > 121) {
                EXPECT_FALSE(in) << dx << "," << dy;
            }
        }
    // A disc 21 pixels across has an effective radius of 10.5, which gives an area of about 346
    // pixels.
    EXPECT_NEAR(count, 3.14159 * 10.5 * 10.5, 12);
}

TEST(DrawEllipse, OutlineIsTheRimOfTheFilledShape) {
    for (auto [r, aspect] : {std::pair{50.0, 0.3}, {60.0, 1.0}, {10.0, 1.0}, {3.0, 1.0}, {25.0, 2.0}}) {
        Surface filled, outline;
        filled.drawEllipse(300, 300, r, aspect, 15, Fill::FILLED);
        outline.drawEllipse(300, 300, r, aspect, 15, Fill::OUTLINE);
        auto isIn = [&](int x, int y) { return filled.pixel(x, y) == colour(15); };
        // The largest shape reaches 60 pixels from the centre, so this window holds each one whole
        // with unpainted ground around it.
        for (int y = 200; y <= 400; ++y)
            for (int x = 200; x <= 400; ++x) {
                // A rim pixel is filled and has an unfilled neighbour left, right, above or below;
                // a diagonal neighbour does not count.
                bool rim = isIn(x, y) && (!isIn(x - 1, y) || !isIn(x + 1, y) || !isIn(x, y - 1) || !isIn(x, y + 1));
                ASSERT_EQ(outline.pixel(x, y) == colour(15), rim) << r << " " << x << "," << y;
            }
    }
}

TEST(DrawEllipse, XorTwiceRestoresExactly) {
    const Surface before = patterned();
    for (bool filled : {true, false}) {
        for (auto [cx, cy, r] : {std::tuple{400.0, 300.0, 60.0}, {3.0, 4.0, 30.0}, {799.4, 599.6, 45.0}, {520.5, 22.5, 50.0}}) {
            Surface s = before;
            s.drawEllipse(cx, cy, r, 0.7, 13, filled ? Fill::FILLED : Fill::OUTLINE, DrawOp::XOR);
            auto changed = changedPixels(s, before);
            // Without this check, a call that draws nothing would pass the restore test below.
            EXPECT_GT(changed.count, 0);
            s.drawEllipse(cx, cy, r, 0.7, 13, filled ? Fill::FILLED : Fill::OUTLINE, DrawOp::XOR);
            EXPECT_TRUE(changedPixels(s, before).empty()) << cx << "," << cy << " filled " << filled;
        }
    }
    // Exclusive-or of the RGB values: yellow over blue is white, over white is blue.
    Surface s;
    s.fillBox(0, 0, 799, 599, 3);
    s.drawEllipse(100, 100, 5, 1, 13, Fill::FILLED, DrawOp::XOR);
    EXPECT_EQ(s.pixel(100, 100), colour(15));
    s.fillBox(0, 0, 799, 599, 15);
    s.drawEllipse(100, 100, 5, 1, 13, Fill::FILLED, DrawOp::XOR);
    EXPECT_EQ(s.pixel(100, 100), colour(3));
}

TEST(DrawEllipse, ClippedAtEveryEdge) {
    Surface s;
    s.drawEllipse(0, 0, 30, 1, 15, Fill::FILLED);
    s.drawEllipse(799, 599, 30, 1, 15, Fill::OUTLINE);
    // The farthest corner is 500 pixels from (400, 300), so a rim at 2000 never crosses the area,
    // while the same shape filled covers all of it.
    s.drawEllipse(400, 300, 2000, 1, 9, Fill::OUTLINE);  // a rim far outside the area
    s.drawEllipse(-1e9, 5, 1e6, 1, 9, Fill::FILLED);
    EXPECT_EQ(s.pixel(0, 0), colour(15));
    EXPECT_EQ(s.pixel(799, 569), colour(15));
    EXPECT_TRUE(pixelsOfColour(s, colour(9)).empty());
    Surface t;
    t.drawEllipse(400, 300, 2000, 1, 9, Fill::FILLED);
    EXPECT_EQ(pixelsOfColour(t, colour(9)).count, DRAWING_WIDTH * DRAWING_HEIGHT);
}

TEST(Surface, VersionGrowsOnlyWhenSomethingIsDrawn) {
    Surface s;
    auto v0 = s.version();
    // Valid calls that fall wholly outside the area count as no change.
    s.fillBox(2000, 2000, 3000, 3000, 5);
    s.drawEllipse(-500, -500, 10, 1, 5, Fill::FILLED);
    EXPECT_EQ(s.version(), v0);
    s.fillBox(1, 1, 2, 2, 5);
    EXPECT_GT(s.version(), v0);
    auto v1 = s.version();
    s.clear(Rgb{});
    EXPECT_GT(s.version(), v1);
    EXPECT_TRUE(pixelsOfColour(s, colour(5)).empty());
}

TEST(ShowImage, OpaqueCopyAtItsOwnSizeClipped) {
    std::vector<Rgb> pixels;
    // Red holds the column and green the row, so a pixel read back tells which image pixel it came
    // from.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) pixels.push_back(Rgb{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 7});
    Image image(40, 30, pixels);
    Surface s;
    s.fillBox(0, 0, 799, 599, 15);
    s.showImage(image, 530, 250);
    EXPECT_EQ(s.pixel(530, 250), (Rgb{0, 0, 7}));
    EXPECT_EQ(s.pixel(569, 279), (Rgb{39, 29, 7}));
    EXPECT_EQ(s.pixel(570, 279), colour(15));
    EXPECT_EQ(s.pixel(569, 280), colour(15));
    EXPECT_EQ(s.pixel(529, 250), colour(15));
    s.showImage(image, -10.4, 585);  // rounds to -10, hangs over two edges
    // Image column 10 lands on x = 0. The last column, 39, lands on x = 29, and row 599 shows
    // image row 14.
    EXPECT_EQ(s.pixel(0, 585), (Rgb{10, 0, 7}));
    EXPECT_EQ(s.pixel(29, 599), (Rgb{39, 14, 7}));
    EXPECT_EQ(s.pixel(30, 599), colour(15));
    // A 3 × 3 image needs nine pixels, so eight are refused.
    EXPECT_THROW(Image(3, 3, std::vector<Rgb>(8)), std::invalid_argument);
}

} // namespace
} // namespace mojitan
