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

class Typeface;
class Image;

class Surface {
public:
    Surface();  // black, as a freshly opened window

    Rgb pixel(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * DRAWING_WIDTH + x]; }
    const Rgb* pixels() const { return pixels_.data(); }
    // Grows by one on every change, so a backend presents only a picture that changed.
    std::uint64_t version() const { return version_; }

    void clear(Rgb colour);
    void fillBox(double x1, double y1, double x2, double y2, int colour,
                 std::source_location step = std::source_location::current());
    void drawBox(double x1, double y1, double x2, double y2, int colour, bool dashDot = false,
                 std::source_location step = std::source_location::current());
    void drawLine(double x1, double y1, double x2, double y2, int colour, bool dashDot = false,
                  std::source_location step = std::source_location::current());
    // Centre, horizontal radius r, vertical radius r × aspect; bounding box corners included.
    // With xorMode the RGB values are combined by exclusive-or, so drawing twice restores.
    void drawEllipse(double cx, double cy, double r, double aspect, int colour, bool filled,
                     bool xorMode = false, std::source_location step = std::source_location::current());
    // CP932 text with the top-left of its first cell at (x, y), magnification h × v, drawn
    // transparently: glyph coverage blends the colour over what lies beneath.
    void drawText(double x, double y, std::string_view cp932Text, int h, int v, int colour,
                  Typeface& typeface, std::source_location step = std::source_location::current());
    void showImage(const Image& image, double x, double y);

    // PNG of the whole area (snapshots for tests and reviews). Throws std::runtime_error.
    void writePng(const std::filesystem::path& file) const;

private:
    void touch() { ++version_; }
    // Paints pixels xa … xb of row y (clipped; xa ≤ xb); returns whether any lay inside.
    bool paintSpan(int y, int xa, int xb, Rgb colour, bool xorMode);
    void plot(int x, int y, Rgb colour) {
        if (x >= 0 && x < DRAWING_WIDTH && y >= 0 && y < DRAWING_HEIGHT)
            pixels_[static_cast<std::size_t>(y) * DRAWING_WIDTH + x] = colour;
    }
    // One-pixel line, both end pixels; a dash-dot pattern starts afresh at (x1, y1).
    void strokeLine(int x1, int y1, int x2, int y2, Rgb colour, bool dashDot);
    std::vector<Rgb> pixels_;
    std::uint64_t version_ = 0;
};

} // namespace mojitan
