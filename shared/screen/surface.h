#pragma once
// The 800 × 600 drawing area as RGB pixels, and the drawing operations that paint it exactly.
// Real coordinates are rounded to the nearest pixel; everything is clipped to the area.
// Colours are palette numbers 0–15; a number outside fails with code 5.

#include <cstdint>
#include <filesystem>
#include <source_location>
#include <string_view>
#include <vector>

namespace mojitan {

constexpr int DRAWING_WIDTH = 800;
constexpr int DRAWING_HEIGHT = 600;

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(Rgb, Rgb) = default;
};

// The 16 colours by palette number.
struct Palette {
    static constexpr int COLOUR_COUNT = 16;
    static Rgb colour(int number, std::source_location step = std::source_location::current());
};

// Modes at the drawing calls.
enum class LineStyle { SOLID, DASH_DOT };  // dash-dot: 9 on, 6 off, 3 on, 6 off
enum class Fill { OUTLINE, FILLED };
enum class DrawOp { COPY, XOR };  // XOR combines the RGB values, so drawing twice restores

// A rectangle of pixels, both corners included; empty when left > right.
struct PixelRect {
    int left = 0, top = 0, right = -1, bottom = -1;
    bool empty() const { return left > right || top > bottom; }
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

class Typeface;
class Image;

class Surface {
public:
    Surface();  // black, as a freshly opened window

    Rgb pixel(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * DRAWING_WIDTH + x]; }
    const Rgb* pixels() const { return pixels_.data(); }
    // Grows by one on every drawing that touched the area.
    std::uint64_t version() const { return version_; }
    // The bounding rectangle of everything drawn since the last forgetChanges(): whoever
    // keeps a copy of the picture (the pacing of presents) compares only this part.
    const PixelRect& changedArea() const { return changed_; }
    void forgetChanges() { changed_ = PixelRect{}; }

    void clear(Rgb colour);
    void fillBox(double x1, double y1, double x2, double y2, int colour, DrawOp op = DrawOp::COPY,
                 std::source_location step = std::source_location::current());
    void drawBox(double x1, double y1, double x2, double y2, int colour, LineStyle style = LineStyle::SOLID,
                 std::source_location step = std::source_location::current());
    void drawLine(double x1, double y1, double x2, double y2, int colour, LineStyle style = LineStyle::SOLID,
                  std::source_location step = std::source_location::current());
    // Centre, horizontal radius r, vertical radius r × aspect; bounding box corners included.
    void drawEllipse(double cx, double cy, double r, double aspect, int colour, Fill fill,
                     DrawOp op = DrawOp::COPY, std::source_location step = std::source_location::current());
    // CP932 text with the top-left of its first cell at (x, y), magnification h × v, drawn
    // transparently: glyph coverage blends the colour over what lies beneath.
    void drawText(double x, double y, std::string_view cp932Text, int h, int v, int colour,
                  Typeface& typeface, std::source_location step = std::source_location::current());
    void showImage(const Image& image, double x, double y);

    // PNG of the whole area (snapshots for tests and reviews). Throws std::runtime_error.
    void writePng(const std::filesystem::path& file) const;

private:
    // Records a drawing that may have changed pixels in the given rectangle (clipped here).
    void touch(long long left, long long top, long long right, long long bottom);
    void touchAll() { touch(0, 0, DRAWING_WIDTH - 1, DRAWING_HEIGHT - 1); }
    // Paints pixels xa … xb of row y (clipped; xa ≤ xb); returns whether any lay inside.
    bool paintSpan(int y, int xa, int xb, Rgb colour, DrawOp op);
    void plot(int x, int y, Rgb colour) {
        if (x >= 0 && x < DRAWING_WIDTH && y >= 0 && y < DRAWING_HEIGHT)
            pixels_[static_cast<std::size_t>(y) * DRAWING_WIDTH + x] = colour;
    }
    // One-pixel line, both end pixels; a dash-dot pattern starts afresh at (x1, y1).
    void strokeLine(int x1, int y1, int x2, int y2, Rgb colour, LineStyle style);
    std::vector<Rgb> pixels_;
    std::uint64_t version_ = 0;
    PixelRect changed_;
};

} // namespace mojitan
