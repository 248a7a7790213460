// The golden scene (golden_scene.h), written as a PNG on every run so it can be looked at, and
// checked pixel by pixel.

#include <gtest/gtest.h>

#include <filesystem>

#include "shared/screen/surface.h"
#include "tests/screen_drawing/drawing_probe.h"
#include "tests/screen_drawing/golden_scene.h"

namespace mojitan {
namespace {

using testing::findPixels;
using testing::isInk;
using testing::pixelsOfColour;

Rgb colour(int n) { return Palette::colour(n); }

class GoldenScene : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        scene = new Surface;
        testing::drawGoldenScene(*scene);
        std::filesystem::path folder = std::filesystem::path(MOJITAN_BINARY_DIR) / "snapshots";
        std::filesystem::create_directories(folder);
        scene->writePng(folder / "primitives.png");
    }
    static void TearDownTestSuite() { delete scene; }
    static Surface* scene;
};

Surface* GoldenScene::scene = nullptr;

TEST_F(GoldenScene, BackgroundAndRedBox) {
    const Surface& s = *scene;
    EXPECT_EQ(s.pixel(0, 0), colour(2));
    EXPECT_EQ(s.pixel(799, 599), colour(2));
    auto red = pixelsOfColour(s, colour(5));
    EXPECT_EQ(red.left, 20);
    EXPECT_EQ(red.top, 130);
    EXPECT_EQ(red.width(), 41);
    EXPECT_EQ(red.height(), 41);
    EXPECT_EQ(red.count, 41 * 41);
}

TEST_F(GoldenScene, ModePlateEllipse) {
    auto plate = pixelsOfColour(*scene, colour(3));
    EXPECT_EQ(plate.left, 470);
    EXPECT_EQ(plate.right, 570);
    EXPECT_EQ(plate.top, 7);
    EXPECT_EQ(plate.bottom, 37);
    EXPECT_EQ(plate.width(), 101);
    EXPECT_EQ(plate.height(), 31);
    // Symmetric about its centre, and no hole.
    for (int y = 7; y <= 37; ++y)
        for (int dx = 0; dx <= 50; ++dx)
            EXPECT_EQ(scene->pixel(520 + dx, y) == colour(3), scene->pixel(520 - dx, y) == colour(3));
    for (int x = 470; x <= 570; ++x) EXPECT_EQ(scene->pixel(x, 22), colour(3));
}

TEST_F(GoldenScene, WritingAreaWithDashDotGuides) {
    const Surface& s = *scene;
    // The white area reaches exactly (199, 99)–(570, 463).
    EXPECT_EQ(s.pixel(199, 99), colour(15));
    EXPECT_EQ(s.pixel(570, 463), colour(15));
    EXPECT_EQ(s.pixel(198, 99), colour(2));
    EXPECT_EQ(s.pixel(571, 463), colour(2));
    EXPECT_EQ(s.pixel(570, 464), colour(2));

    // Guide line and box pixels are grey, with gaps: dash-dot, not solid. Away from the
    // kanji (which covers only the middle of the area) they are seen directly.
    auto column = [&](int x, int y0, int y1) {
        int grey = 0, white = 0;
        for (int y = y0; y <= y1; ++y) {
            grey += s.pixel(x, y) == colour(1);
            white += s.pixel(x, y) == colour(15);
        }
        return std::pair{grey, white};
    };
    auto [lineGrey, lineWhite] = column(385, 99, 110);
    EXPECT_GT(lineGrey, 3);
    EXPECT_GT(lineWhite, 2);
    EXPECT_EQ(s.pixel(385, 99), colour(1));  // the pattern starts with a dash at the first end
    EXPECT_EQ(s.pixel(199, 281), colour(1));
    for (auto [x, y] : {std::pair{204, 104}, {565, 104}, {565, 458}, {204, 458}}) EXPECT_EQ(s.pixel(x, y), colour(1)) << x << "," << y;
    auto [boxGrey, boxWhite] = column(204, 104, 200);
    EXPECT_GT(boxGrey, 20);
    EXPECT_GT(boxWhite, 20);
    // Nothing grey outside the box's and lines' own pixels.
    auto greys = findPixels(s, [](int x, int y, Rgb p) {
        bool onGuide = x == 385 || y == 281 || x == 204 || x == 565 || y == 104 || y == 458;
        return p == Palette::colour(1) && !onGuide;
    });
    EXPECT_TRUE(greys.empty());
}

TEST_F(GoldenScene, ModelKanjiFillsItsCell) {
    // The ink of 右 lies in its 360 × 360 cell from (200, 100), inside the writing area,
    // and takes up most of it.
    auto ink = findPixels(*scene, [](int, int, Rgb p) { return isInk(p, Palette::colour(15), Palette::colour(14)); },
                          199, 99, 570, 463);
    ASSERT_FALSE(ink.empty());
    EXPECT_GE(ink.left, 200);
    EXPECT_GE(ink.top, 100);
    EXPECT_LE(ink.right, 559);
    EXPECT_LE(ink.bottom, 459);
    EXPECT_GT(ink.width(), 250);
    EXPECT_GT(ink.height(), 250);
    // Smooth: its edges are blends of the two colours, not a hard staircase.
    auto edge = findPixels(*scene, [](int, int, Rgb p) {
        return !(p == Palette::colour(15)) && !(p == Palette::colour(14)) && !(p == Palette::colour(1)) &&
               (p.r == p.g && p.g == p.b && p.r > 192);
    }, 200, 100, 559, 459);
    EXPECT_GT(edge.count, 300);
}

TEST_F(GoldenScene, MessageBarText) {
    const Surface& s = *scene;
    EXPECT_EQ(s.pixel(200, 50), colour(9));
    EXPECT_EQ(s.pixel(510, 80), colour(9));
    EXPECT_EQ(s.pixel(214, 65), colour(9));  // left of the first cell
    // 10 full-width and 2 half-width characters: 198 pixels from x = 215.
    auto ink = findPixels(s, [](int, int, Rgb p) { return isInk(p, Palette::colour(9), Palette::colour(0)); },
                          200, 50, 510, 80);
    ASSERT_FALSE(ink.empty());
    EXPECT_GE(ink.left, 215);
    EXPECT_GE(ink.top, 57);
    EXPECT_LE(ink.right, 215 + 198 - 1);
    EXPECT_LE(ink.bottom, 57 + 17);
    EXPECT_GT(ink.right, 215 + 180);  // the final "！" is there
}

TEST_F(GoldenScene, MagnifiedLabels) {
    const Surface& s = *scene;
    auto white = findPixels(s, [](int, int, Rgb p) { return isInk(p, Palette::colour(2), Palette::colour(15)); },
                            0, 290, 190, 350);
    EXPECT_GE(white.left, 20);
    EXPECT_LE(white.right, 55);
    EXPECT_GE(white.top, 300);
    EXPECT_LE(white.bottom, 335);
    auto yellow = findPixels(s, [](int, int, Rgb p) { return isInk(p, Palette::colour(2), Palette::colour(13)); },
                             0, 390, 190, 450);
    EXPECT_GE(yellow.left, 38);  // the blank's cell is empty
    EXPECT_LE(yellow.right, 73);
    EXPECT_GE(yellow.top, 400);
    EXPECT_LE(yellow.bottom, 435);
}

TEST_F(GoldenScene, ArrowsOverlapIntoOneSign) {
    const Surface& s = *scene;
    auto box = pixelsOfColour(s, colour(13), 480, 480, 580, 590);
    EXPECT_EQ(box.left, 490);
    EXPECT_EQ(box.right, 570);
    EXPECT_EQ(box.bottom, 580);
    auto ink = findPixels(s, [](int, int, Rgb p) { return isInk(p, Palette::colour(13), Palette::colour(0)); },
                          490, 490, 570, 580);
    // Both arrows share the 72 × 72 cell from (495, 495): a horizontal and a vertical shaft.
    EXPECT_GE(ink.left, 495);
    EXPECT_GE(ink.top, 495);
    EXPECT_LE(ink.right, 566);
    EXPECT_LE(ink.bottom, 566);
    auto inkRun = [&](bool horizontal, int fixed) {
        int longest = 0, run = 0;
        for (int t = 495; t < 567; ++t) {
            Rgb p = horizontal ? s.pixel(t, fixed) : s.pixel(fixed, t);
            run = isInk(p, Palette::colour(13), Palette::colour(0)) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        return longest;
    };
    int longestRow = 0, longestColumn = 0;
    for (int i = 495; i < 567; ++i) {
        longestRow = std::max(longestRow, inkRun(true, i));
        longestColumn = std::max(longestColumn, inkRun(false, i));
    }
    EXPECT_GT(longestRow, 45);
    EXPECT_GT(longestColumn, 45);
}

} // namespace
} // namespace mojitan
