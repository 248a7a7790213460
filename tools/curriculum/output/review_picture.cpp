/*
 * Paints directly into an array of RGB pixels and saves the result as a PNG. Discs, lines and
 * arrowheads walk the bounding box of their shape and test each pixel against its geometry, while
 * text walks the bitmaps of its glyphs. What they cover goes through blend, which clips and mixes,
 * so shapes may hang over the edge of the picture. Geometric shapes have hard edges, and soft ones
 * come only from glyph coverage. Later calls paint over earlier ones.
 */
#include "tools/curriculum/output/review_picture.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "shared/files/cp932.h"
#include "shared/screen/typeface.h"

namespace mojitan::curriculum {

// Alpha 0 keeps the old colour and 1 replaces it. It must lie within 0 to 1, because the mix is
// cast to 8 bits without a clamp. A channel of 200 blended with 100 at alpha 0.25 becomes 175.
void Picture::blend(int x, int y, Rgb c, double alpha) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    Rgb& p = at(x, y);
    auto mix = [&](std::uint8_t a, std::uint8_t b) {
        return static_cast<std::uint8_t>(std::lround(a * (1 - alpha) + b * alpha));
    };
    p = {mix(p.r, c.r), mix(p.g, c.g), mix(p.b, c.b)};
}

// A pixel counts by its integer coordinates: radius 4 around (10, 10) takes (14, 10) but not (14,
// 11), which is about 4.12 away.
void Picture::disc(double cx, double cy, double r, Rgb c, double alpha) {
    for (int y = static_cast<int>(std::floor(cy - r - 1)); y <= cy + r + 1; ++y)
        for (int x = static_cast<int>(std::floor(cx - r - 1)); x <= cx + r + 1; ++x)
            if (std::hypot(x - cx, y - cy) <= r) blend(x, y, c, alpha);
}

void Picture::line(double x0, double y0, double x1, double y1, double thickness, Rgb c, double alpha) {
    const double r = thickness / 2;
    const double vx = x1 - x0, vy = y1 - y0, ll = vx * vx + vy * vy;
    const int left = static_cast<int>(std::floor(std::min(x0, x1) - r - 1));
    const int right = static_cast<int>(std::ceil(std::max(x0, x1) + r + 1));
    const int top = static_cast<int>(std::floor(std::min(y0, y1) - r - 1));
    const int bottom = static_cast<int>(std::ceil(std::max(y0, y1) + r + 1));
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            // t is the place on the segment nearest to the pixel. The clamp to its ends makes them
            // round, and a segment of no length becomes a disc instead of a division by zero.
            const double t = ll > 0 ? std::clamp(((x - x0) * vx + (y - y0) * vy) / ll, 0.0, 1.0) : 0.0;
            if (std::hypot(x - (x0 + t * vx), y - (y0 + t * vy)) <= r) blend(x, y, c, alpha);
        }
}

void Picture::arrowhead(double x, double y, double dx, double dy, double size, Rgb c) {
    const double l = std::hypot(dx, dy);
    // Without a direction the division below would yield no usable corners, so nothing is drawn.
    if (l < 1e-9) return;
    const double ux = dx / l, uy = dy / l;
    // Tip at (x, y), base `size` behind it, half as wide on either side.
    const double bx = x - ux * size, by = y - uy * size;
    const double ax = bx - uy * size * 0.55, ay = by + ux * size * 0.55;
    const double cx = bx + uy * size * 0.55, cy = by - ux * size * 0.55;
    auto side = [](double px, double py, double qx, double qy, double rx, double ry) {
        return (qx - px) * (ry - py) - (qy - py) * (rx - px);
    };
    const int left = static_cast<int>(std::floor(std::min({x, ax, cx}))), right = static_cast<int>(std::ceil(std::max({x, ax, cx})));
    const int top = static_cast<int>(std::floor(std::min({y, ay, cy}))), bottom = static_cast<int>(std::ceil(std::max({y, ay, cy})));
    for (int py = top; py <= bottom; ++py)
        for (int px = left; px <= right; ++px) {
            const double s1 = side(x, y, ax, ay, px, py), s2 = side(ax, ay, cx, cy, px, py), s3 = side(cx, cy, x, y, px, py);
            // The three signs agree for a pixel inside whichever way round the corners run; zero
            // lets the edges count as inside.
            if ((s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0)) blend(px, py, c, 1.0);
        }
}

void Picture::text(int x, int y, const std::string& utf8, Rgb c, int magnification) {
    Typeface& face = Typeface::programTypeface();
    for (const Cp932Char& ch : decodeCp932(toCp932(utf8))) {
        const GlyphBitmap& g = face.glyph(ch.codePoint, ch.bytes, magnification, magnification);
        for (int row = 0; row < g.height; ++row)
            for (int col = 0; col < g.width; ++col) {
                const int cover = g.coverage[static_cast<size_t>(row) * g.width + col];
                if (cover) blend(x + g.left + col, y + g.top + row, c, cover / 255.0);
            }
        // Cells are 9 px per CP932 byte, so a two-byte character at magnification 2 moves on by 36
        // px.
        x += 9 * ch.bytes * magnification;
    }
}

void Picture::paste(const Picture& other, int x, int y) {
    for (int row = 0; row < other.height; ++row)
        for (int col = 0; col < other.width; ++col)
            if (x + col >= 0 && y + row >= 0 && x + col < width && y + row < height) at(x + col, y + row) = other.at(col, row);
}

void Picture::writePng(const std::filesystem::path& file) const {
    FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) throw std::runtime_error("cannot write " + file.string());
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports an error in any later png_ call by jumping back to this setjmp, so this
    // branch also cleans up after failures further down. Code between here and the last png_ call
    // must not create objects that need a destructor, since the jump would skip it.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(out);
        throw std::runtime_error("cannot write the picture " + file.string());
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows go out straight from the pixel array, which needs Rgb to be exactly three bytes in the
    // order red, green, blue.
    for (int y = 0; y < height; ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(pixels.data() + static_cast<size_t>(y) * width));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only now, so a full disk can first show here.
    if (std::fclose(out) != 0) throw std::runtime_error("cannot write " + file.string());
}

} // namespace mojitan::curriculum
