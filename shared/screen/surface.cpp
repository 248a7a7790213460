/*
 * Paints boxes, lines and images into one row-by-row array of RGB pixels and encodes that array as
 * a PNG. A drawing call rounds its real coordinates to whole pixels, looks up its palette colour
 * if it takes one, and writes only inside the area through spans, single plots or direct copies.
 * It then reports its bounding rectangle to touch, which advances the version and widens the
 * changed area that a reader of the pixels consults and later resets. Encoding reads the pixels
 * and leaves this state alone.
 */
#include "shared/screen/surface.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "shared/files/failure.h"
#include "shared/files/utf8_path.h"
#include "shared/screen/image.h"
#include "shared/screen/surface_drawing.h"

namespace mojitan {

using drawing::toPixel;

// fillPixels stores four pixels as 12 bytes and writePng passes a row stride of width × 3, so
// padding inside Rgb would shift the picture.
static_assert(sizeof(Rgb) == 3, "Surface pixels are handed to libpng and SDL as packed RGB bytes");

namespace {

// Bit 0 selects the bright variant, bits 1–3 the hue.
constexpr std::array<Rgb, Palette::COLOUR_COUNT> COLOURS{{
    {0, 0, 0},       {128, 128, 128}, {0, 0, 128},     {0, 0, 255},
    {128, 0, 0},     {255, 0, 0},     {128, 0, 128},   {255, 0, 255},
    {0, 128, 0},     {0, 255, 0},     {0, 128, 128},   {0, 255, 255},
    {128, 128, 0},   {255, 255, 0},   {192, 192, 192}, {255, 255, 255},
}};

// Dash-dot: a dash of 9, a gap of 6, a dot of 3, a gap of 6 pixels, repeating.
constexpr int DASH_DOT_PERIOD = 24;
// The position must not be negative: its remainder would be negative too and count as part of the
// dash. Position 40 gives 16, inside the dot.
constexpr bool dashDotOn(int position) {
    int p = position % DASH_DOT_PERIOD;
    return p < 9 || (p >= 15 && p < 18);
}

// Lines longer than this are cut to the area first, so an absurd coordinate costs nothing.
constexpr int LONGEST_UNCLIPPED_LINE = 8192;

} // namespace

// The range check precedes the cast, since a negative number would turn into a huge index. Number
// 9 is binary 1001, the bright variant of hue 4: {0, 255, 0}.
Rgb Palette::colour(int number, std::source_location step) {
    if (number < 0 || number >= COLOUR_COUNT)
        fail(FailureCode::ARGUMENT_OUT_OF_RANGE, step, "palette number " + std::to_string(number));
    return COLOURS[static_cast<std::size_t>(number)];
}

// Rgb's zero defaults make the area black. The changed area starts empty, so this initial black is
// not reported as a drawing.
Surface::Surface() : pixels_(static_cast<std::size_t>(DRAWING_WIDTH) * DRAWING_HEIGHT) {}

// Takes long long so that callers can pass unclipped sums. The version advances before clipping,
// so a call counts even if its rectangle lies wholly outside.
void Surface::touch(long long left, long long top, long long right, long long bottom) {
    ++version_;
    const PixelRect area{static_cast<int>(std::max(left, 0LL)), static_cast<int>(std::max(top, 0LL)),
                         static_cast<int>(std::min<long long>(right, DRAWING_WIDTH - 1)),
                         static_cast<int>(std::min<long long>(bottom, DRAWING_HEIGHT - 1))};
    if (area.empty()) return;
    // An empty area is stored as 0, 0, -1, -1. Merging with it would pull left and top to 0, so
    // the first rectangle replaces it.
    if (changed_.empty()) {
        changed_ = area;
        return;
    }
    changed_.left = std::min(changed_.left, area.left);
    changed_.top = std::min(changed_.top, area.top);
    changed_.right = std::max(changed_.right, area.right);
    changed_.bottom = std::max(changed_.bottom, area.bottom);
}

void Surface::clear(Rgb colour) {
    std::fill(pixels_.begin(), pixels_.end(), colour);
    touchAll();
}

void Surface::fillBox(double x1, double y1, double x2, double y2, int colour, DrawOp op,
                      std::source_location step) {
    Rgb c = Palette::colour(colour, step);
    int xa = toPixel(x1), xb = toPixel(x2), ya = toPixel(y1), yb = toPixel(y2);
    if (xa > xb) std::swap(xa, xb);
    if (ya > yb) std::swap(ya, yb);
    // Rows are clipped before the loop because toPixel can return values up to 2^28 either way;
    // paintSpan clips the columns. A box above or below the area leaves ya > yb and paints
    // nothing.
    ya = std::max(ya, 0);
    yb = std::min(yb, DRAWING_HEIGHT - 1);
    bool changed = false;
    for (int y = ya; y <= yb; ++y) changed |= paintSpan(y, xa, xb, c, op);
    if (changed) touch(xa, ya, xb, yb);
}

void Surface::drawBox(double x1, double y1, double x2, double y2, int colour, LineStyle style,
                      std::source_location step) {
    Rgb c = Palette::colour(colour, step);
    int xa = toPixel(x1), xb = toPixel(x2), ya = toPixel(y1), yb = toPixel(y2);
    if (xa > xb) std::swap(xa, xb);
    if (ya > yb) std::swap(ya, yb);
    // A box one pixel wide or high is a single line. The four-sided path below would step outside
    // it, for instance to xb - 1, left of xa.
    if (xa == xb || ya == yb) {
        strokeLine(xa, ya, xb, yb, c, style);
    } else if (style == LineStyle::SOLID) {
        paintSpan(ya, xa, xb, c, DrawOp::COPY);
        paintSpan(yb, xa, xb, c, DrawOp::COPY);
        for (int y = std::max(ya + 1, 0); y <= std::min(yb - 1, DRAWING_HEIGHT - 1); ++y) {
            plot(xa, y, c);
            plot(xb, y, c);
        }
    } else {
        // Clockwise from the top-left corner, each side starting the pattern at its own
        // corner, so all four corners are drawn and none twice.
        strokeLine(xa, ya, xb - 1, ya, c, style);
        strokeLine(xb, ya, xb, yb - 1, c, style);
        strokeLine(xb, yb, xa + 1, yb, c, style);
        strokeLine(xa, yb, xa, ya + 1, c, style);
    }
    touch(xa, ya, xb, yb);
}

void Surface::drawLine(double x1, double y1, double x2, double y2, int colour, LineStyle style,
                       std::source_location step) {
    Rgb c = Palette::colour(colour, step);
    const int xa = toPixel(x1), ya = toPixel(y1), xb = toPixel(x2), yb = toPixel(y2);
    strokeLine(xa, ya, xb, yb, c, style);
    // The stroke gets its ends in the caller's order, which decides where a dash-dot pattern
    // begins; only the rectangle needs them sorted.
    touch(std::min(xa, xb), std::min(ya, yb), std::max(xa, xb), std::max(ya, yb));
}

void Surface::strokeLine(int x1, int y1, int x2, int y2, Rgb colour, LineStyle style) {
    const bool dashDot = style == LineStyle::DASH_DOT;
    if (std::max(x1, x2) < 0 || std::min(x1, x2) >= DRAWING_WIDTH || std::max(y1, y2) < 0 ||
        std::min(y1, y2) >= DRAWING_HEIGHT)
        return;
    long long dx = std::llabs(static_cast<long long>(x2) - x1);
    long long dy = std::llabs(static_cast<long long>(y2) - y1);
    int phase = 0;
    if (std::max(dx, dy) > LONGEST_UNCLIPPED_LINE) {
        // Liang–Barsky against a margin around the area, then continue from the cut ends.
        double t0 = 0, t1 = 1;
        const double ddx = static_cast<double>(x2) - x1, ddy = static_cast<double>(y2) - y1;
        // Narrows t0 … t1, the part of the line inside, by one edge: p < 0 means the line enters
        // across it, p > 0 that it leaves. A line parallel to the edge (p == 0) passes only if it
        // lies on the inner side.
        auto cut = [&](double p, double q) {
            if (p == 0) return q >= 0;
            double t = q / p;
            if (p < 0) {
                if (t > t1) return false;
                t0 = std::max(t0, t);
            } else {
                if (t < t0) return false;
                t1 = std::min(t1, t);
            }
            return true;
        };
        const double lo = -2, hiX = DRAWING_WIDTH + 1, hiY = DRAWING_HEIGHT + 1;
        if (!cut(-ddx, x1 - lo) || !cut(ddx, hiX - x1) || !cut(-ddy, y1 - lo) || !cut(ddy, hiY - y1))
            return;
        int nx1 = toPixel(x1 + t0 * ddx), ny1 = toPixel(y1 + t0 * ddy);
        int nx2 = toPixel(x1 + t1 * ddx), ny2 = toPixel(y1 + t1 * ddy);
        // The stroke takes one step per pixel of the longer axis, so that distance is the number
        // of pattern positions cut off. From x = -10000 to 10000 at y = 100, the start moves to
        // -2: 9998 skipped, phase 14.
        long long skipped = std::max(std::llabs(static_cast<long long>(nx1) - x1),
                                     std::llabs(static_cast<long long>(ny1) - y1));
        phase = static_cast<int>(skipped % DASH_DOT_PERIOD);
        x1 = nx1, y1 = ny1, x2 = nx2, y2 = ny2;
        dx = std::abs(x2 - x1);
        dy = std::abs(y2 - y1);
    }
    // Bresenham: one pixel per step along the major axis, both ends included.
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    // Both tests use the same e2, so one step can move diagonally. From (0, 0) to (3, 1), err
    // starts at 2 and the pixels are (0, 0), (1, 0), (2, 1), (3, 1).
    long long err = dx - dy;
    int x = x1, y = y1;
    for (int position = phase;; ++position) {
        if (!dashDot || dashDotOn(position)) plot(x, y, colour);
        if (x == x2 && y == y2) break;
        long long e2 = 2 * err;
        if (e2 > -dy) {
            err -= dy;
            x += sx;
        }
        if (e2 < dx) {
            err += dx;
            y += sy;
        }
    }
}

void Surface::showImage(const Image& image, double x, double y) {
    const int left = toPixel(x), top = toPixel(y);
    // Clipping to the area first keeps the unchecked pixel index valid; subtracting left and top
    // then gives the position within the image, even when its start is cut off.
    const int xa = std::max(left, 0), xb = std::min(left + image.width(), DRAWING_WIDTH);
    for (int row = std::max(top, 0); row < std::min(top + image.height(), DRAWING_HEIGHT); ++row)
        for (int col = xa; col < xb; ++col)
            pixels_[static_cast<std::size_t>(row) * DRAWING_WIDTH + col] = image.pixel(col - left, row - top);
    touch(left, top, static_cast<long long>(left) + image.width() - 1, static_cast<long long>(top) + image.height() - 1);
}

void Surface::writePng(const std::filesystem::path& file) const {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = DRAWING_WIDTH;
    image.height = DRAWING_HEIGHT;
    image.format = PNG_FORMAT_RGB;
    // Encoded in memory and written by the path itself: libpng's own file writing takes a
    // narrow name, which Windows reads in the ANSI code page.
    png_alloc_size_t size = 0;
    // With no buffer, this call only determines the size needed; the second call encodes into a
    // buffer of that size.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels_.data(), DRAWING_WIDTH * 3, nullptr)) {
        std::string reason = image.message;
        png_image_free(&image);
        throw std::runtime_error("cannot encode " + utf8Of(file) + ": " + reason);
    }
    std::string bytes(size, '\0');
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels_.data(), DRAWING_WIDTH * 3, nullptr)) {
        std::string reason = image.message;
        png_image_free(&image);
        throw std::runtime_error("cannot encode " + utf8Of(file) + ": " + reason);
    }
    bytes.resize(size);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffered bytes, so the check that follows catches a failed open, write
    // or flush alike.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + utf8Of(file));
}

} // namespace mojitan
