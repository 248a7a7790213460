/*
 * Fits the picture into a window and copies it there. pictureViewFor chooses the rectangle, and
 * scalePicture fills it, asking pictureCoordinate which picture pixel each column and row shows.
 * No state is kept between calls, so a view holds only for the window size it was made from.
 */
#include "shared/screen/backends/picture_scaling.h"

#include <cstring>
#include <vector>

#include "shared/screen/surface.h"

namespace mojitan {

PictureView pictureViewFor(int windowW, int windowH) {
    PictureView view{0, 0, DRAWING_WIDTH, DRAWING_HEIGHT};
    if (windowW <= 0 || windowH <= 0) return view;
    // Cross-multiplied in 64 bits, so the side ratios compare without rounding. A 1000 × 1000
    // window gives 600000 <= 800000: the width limits, and the view is 1000 × 750 at y = 125.
    if (std::int64_t(windowW) * DRAWING_HEIGHT <= std::int64_t(windowH) * DRAWING_WIDTH) {
        view.w = windowW;
        view.h = static_cast<int>(std::int64_t(windowW) * DRAWING_HEIGHT / DRAWING_WIDTH);
    } else {
        view.h = windowH;
        view.w = static_cast<int>(std::int64_t(windowH) * DRAWING_WIDTH / DRAWING_HEIGHT);
    }
    // A 1 × 1 window gives a height of 600 / 800 = 0; pictureCoordinate divides by these lengths.
    view.w = view.w < 1 ? 1 : view.w;
    view.h = view.h < 1 ? 1 : view.h;
    view.x = (windowW - view.w) / 2;
    view.y = (windowH - view.h) / 2;
    return view;
}

int pictureCoordinate(int offset, int viewLength, int pictureLength) {
    // Integer division truncates towards zero, so -1 in a view of 1000 would otherwise give 0, a
    // real pixel.
    if (offset < 0) return -1;
    // (offset + ½) · pictureLength / viewLength, rounded down
    return static_cast<int>((2 * std::int64_t(offset) + 1) * pictureLength / (2 * std::int64_t(viewLength)));
}

// Writes only inside the view, leaving the bars as they were. Nothing is clipped: the view must
// lie within the destination.
void scalePicture(const std::uint8_t* source, int sourcePitch, std::uint8_t* destination, int destinationPitch,
                  int bytesPerPixel, const PictureView& view) {
    if (view.w <= 0 || view.h <= 0 || bytesPerPixel < 1 || bytesPerPixel > 4) return;
    std::vector<int> columns(static_cast<std::size_t>(view.w));
    for (int x = 0; x < view.w; ++x) columns[x] = pictureCoordinate(x, view.w, DRAWING_WIDTH) * bytesPerPixel;
    int previousRow = -1;
    const std::uint8_t* previousLine = nullptr;
    for (int y = 0; y < view.h; ++y) {
        const int row = pictureCoordinate(y, view.h, DRAWING_HEIGHT);
        std::uint8_t* line = destination + std::int64_t(view.y + y) * destinationPitch + std::int64_t(view.x) * bytesPerPixel;
        if (row == previousRow) {  // a picture row shown twice: the line just made, again
            std::memcpy(line, previousLine, static_cast<std::size_t>(view.w) * bytesPerPixel);
            continue;
        }
        const std::uint8_t* from = source + std::int64_t(row) * sourcePitch;
        if (bytesPerPixel == 4) {
            for (int x = 0; x < view.w; ++x) std::memcpy(line + 4 * x, from + columns[x], 4);
        } else {
            for (int x = 0; x < view.w; ++x) std::memcpy(line + x * bytesPerPixel, from + columns[x], bytesPerPixel);
        }
        previousRow = row;
        previousLine = line;
    }
}

} // namespace mojitan
