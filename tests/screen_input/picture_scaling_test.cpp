// The picture scaled into windows of many sizes: every window pixel on the picture shows the
// drawing-area pixel that a press at that window pixel is mapped to, the picture's aspect is
// kept, and its edges reach the view's edges (no column or row of the picture lost).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "shared/screen/backends/picture_scaling.h"
#include "shared/screen/surface.h"

namespace mojitan {
namespace {

// A picture whose every pixel tells where it came from: x and y packed into 4 bytes.
std::vector<std::uint32_t> numberedPicture() {
    std::vector<std::uint32_t> picture(static_cast<std::size_t>(DRAWING_WIDTH) * DRAWING_HEIGHT);
    for (int y = 0; y < DRAWING_HEIGHT; ++y)
        for (int x = 0; x < DRAWING_WIDTH; ++x) picture[static_cast<std::size_t>(y) * DRAWING_WIDTH + x] = (y << 16) | x;
    return picture;
}

TEST(PictureScaling, EveryShownPixelIsThePixelAPressThereIsMappedTo) {
    struct Case {
        int windowW, windowH;
        PictureView view;
    };
    const Case cases[] = {
        {800, 600, {0, 0, 800, 600}},       // as drawn
        {1000, 750, {0, 0, 1000, 750}},     // 125 %
        {1200, 900, {0, 0, 1200, 900}},     // 150 %
        {1600, 1200, {0, 0, 1600, 1200}},   // 200 %
        {1920, 1080, {240, 0, 1440, 1080}}, // maximized on a wide screen: bars left and right
        {1067, 900, {0, 50, 1067, 800}},    // bars above and below, a width no scale gives
        {640, 480, {0, 0, 640, 480}},       // smaller than drawn
    };
    const std::vector<std::uint32_t> picture = numberedPicture();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.windowW << " x " << c.windowH);
        const PictureView view = pictureViewFor(c.windowW, c.windowH);
        EXPECT_EQ(view.x, c.view.x);
        EXPECT_EQ(view.y, c.view.y);
        EXPECT_EQ(view.w, c.view.w);
        EXPECT_EQ(view.h, c.view.h);

        std::vector<std::uint32_t> window(static_cast<std::size_t>(c.windowW) * c.windowH, 0xFFFFFFFFu);
        scalePicture(reinterpret_cast<const std::uint8_t*>(picture.data()), DRAWING_WIDTH * 4,
                     reinterpret_cast<std::uint8_t*>(window.data()), c.windowW * 4, 4, view);
        int wrong = 0;
        std::set<int> columns, rows;
        for (int y = 0; y < c.windowH; ++y) {
            for (int x = 0; x < c.windowW; ++x) {
                const std::uint32_t shown = window[static_cast<std::size_t>(y) * c.windowW + x];
                const bool onPicture = x >= view.x && x < view.x + view.w && y >= view.y && y < view.y + view.h;
                if (!onPicture) {
                    wrong += shown != 0xFFFFFFFFu;  // the bars are the caller's to fill
                    continue;
                }
                const int px = pictureCoordinate(x - view.x, view.w, DRAWING_WIDTH);
                const int py = pictureCoordinate(y - view.y, view.h, DRAWING_HEIGHT);
                wrong += shown != static_cast<std::uint32_t>((py << 16) | px);
                columns.insert(px);
                rows.insert(py);
            }
        }
        EXPECT_EQ(wrong, 0);
        // Enlarged, every picture pixel is seen; the first and the last always.
        EXPECT_EQ(*columns.begin(), 0);
        EXPECT_EQ(*columns.rbegin(), DRAWING_WIDTH - 1);
        EXPECT_EQ(*rows.begin(), 0);
        EXPECT_EQ(*rows.rbegin(), DRAWING_HEIGHT - 1);
        if (view.w >= DRAWING_WIDTH) EXPECT_EQ(columns.size(), static_cast<std::size_t>(DRAWING_WIDTH));
        if (view.h >= DRAWING_HEIGHT) EXPECT_EQ(rows.size(), static_cast<std::size_t>(DRAWING_HEIGHT));
    }
}

TEST(PictureScaling, PositionsOffTheViewMapOffThePicture) {
    EXPECT_EQ(pictureCoordinate(-1, 1200, DRAWING_WIDTH), -1);
    EXPECT_EQ(pictureCoordinate(-300, 1200, DRAWING_WIDTH), -1);
    EXPECT_GE(pictureCoordinate(1200, 1200, DRAWING_WIDTH), DRAWING_WIDTH);
    EXPECT_EQ(pictureCoordinate(0, 1, DRAWING_WIDTH), DRAWING_WIDTH / 2);  // a 1-pixel view shows the middle
    const PictureView tiny = pictureViewFor(1, 1);
    EXPECT_GE(tiny.w, 1);
    EXPECT_GE(tiny.h, 1);
}

TEST(PictureScaling, ThreeBytePixelsScaleAsFourBytePixelsDo) {
    // A 24-bit window surface: the same pixels, byte for byte.
    std::vector<std::uint8_t> picture(static_cast<std::size_t>(DRAWING_WIDTH) * DRAWING_HEIGHT * 3);
    for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<std::uint8_t>(i * 7 + i / 2400);
    const PictureView view = pictureViewFor(1000, 750);
    std::vector<std::uint8_t> window(1000u * 750u * 3u);
    scalePicture(picture.data(), DRAWING_WIDTH * 3, window.data(), 1000 * 3, 3, view);
    int wrong = 0;
    for (int y = 0; y < 750; ++y)
        for (int x = 0; x < 1000; ++x) {
            const std::size_t from = (static_cast<std::size_t>(pictureCoordinate(y, 750, DRAWING_HEIGHT)) * DRAWING_WIDTH +
                                      pictureCoordinate(x, 1000, DRAWING_WIDTH)) * 3;
            wrong += std::memcmp(&window[(static_cast<std::size_t>(y) * 1000 + x) * 3], &picture[from], 3) != 0;
        }
    EXPECT_EQ(wrong, 0);
}

} // namespace
} // namespace mojitan
