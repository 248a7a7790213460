// Text: each character of the CP932 text laid into its cell, cell after cell, and blended
// over the picture by its coverage (transparent background).

#include <algorithm>

#include "shared/files/cp932.h"
#include "shared/files/failure.h"
#include "shared/screen/surface.h"
#include "shared/screen/surface_drawing.h"
#include "shared/screen/typeface.h"

namespace mojitan {

namespace {

// Magnifications beyond this would make a single glyph larger than the whole area many times.
constexpr int LARGEST_MAGNIFICATION = 255;

constexpr std::uint8_t blend(std::uint8_t under, std::uint8_t ink, unsigned coverage) {
    return static_cast<std::uint8_t>((under * (255u - coverage) + ink * coverage + 127u) / 255u);
}

} // namespace

void Surface::drawText(double x, double y, std::string_view cp932Text, int h, int v, int colour,
                       Typeface& typeface, std::source_location step) {
    const Rgb ink = Palette::colour(colour, step);
    if (h < 1 || v < 1 || h > LARGEST_MAGNIFICATION || v > LARGEST_MAGNIFICATION)
        fail(FailureCode::ARGUMENT_OUT_OF_RANGE, step,
             "magnification " + std::to_string(h) + " x " + std::to_string(v));
    const int top = drawing::toPixel(y);
    long long cellLeft = drawing::toPixel(x);
    bool changed = false;
    long long inkLeft = DRAWING_WIDTH, inkTop = DRAWING_HEIGHT, inkRight = -1, inkBottom = -1;
    for (const Cp932Char& ch : decodeCp932(cp932Text)) {
        const int cellWidth = 9 * h * ch.bytes;
        // A glyph may reach a little past its cell, so the one after the edge still counts.
        if (cellLeft >= DRAWING_WIDTH + cellWidth) break;
        {
            const GlyphBitmap& g = typeface.glyph(ch.codePoint, ch.bytes, h, v);
            const long long gx = cellLeft + g.left, gy = static_cast<long long>(top) + g.top;
            const int colFirst = static_cast<int>(std::max(0LL, -gx));
            const int colEnd = static_cast<int>(std::min<long long>(g.width, DRAWING_WIDTH - gx));
            const int rowFirst = static_cast<int>(std::max(0LL, -gy));
            const int rowEnd = static_cast<int>(std::min<long long>(g.height, DRAWING_HEIGHT - gy));
            if (colFirst < colEnd && rowFirst < rowEnd) {
                inkLeft = std::min(inkLeft, gx + colFirst);
                inkRight = std::max(inkRight, gx + colEnd - 1);
                inkTop = std::min(inkTop, gy + rowFirst);
                inkBottom = std::max(inkBottom, gy + rowEnd - 1);
            }
            for (int row = rowFirst; row < rowEnd; ++row) {
                const std::uint8_t* cover = g.coverage.data() + static_cast<std::size_t>(row) * g.width;
                Rgb* p = pixels_.data() + static_cast<std::size_t>(gy + row) * DRAWING_WIDTH + gx;
                for (int col = colFirst; col < colEnd; ++col) {
                    const unsigned c = cover[col];
                    if (c == 0) continue;
                    p[col] = c == 255 ? ink
                                      : Rgb{blend(p[col].r, ink.r, c), blend(p[col].g, ink.g, c),
                                            blend(p[col].b, ink.b, c)};
                    changed = true;
                }
            }
        }
        cellLeft += cellWidth;
    }
    if (changed) touch(inkLeft, inkTop, inkRight, inkBottom);
}

} // namespace mojitan
