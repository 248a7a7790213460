#pragma once
// A picture of any size for the generator's review sheets (contact sheet, stroke-order
// sheets): blending, discs, thick lines, text in the program typeface, PNG output.

#include <filesystem>
#include <string>
#include <vector>

#include "shared/screen/surface.h"

namespace mojitan::curriculum {

struct Picture {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
    Picture(int w, int h, Rgb fill) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
    Rgb& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    const Rgb& at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    void blend(int x, int y, Rgb c, double alpha);  // clipped
    void disc(double cx, double cy, double r, Rgb c, double alpha = 1.0);
    // A line `thickness` px wide with round ends.
    void line(double x0, double y0, double x1, double y1, double thickness, Rgb c, double alpha = 1.0);
    // A filled triangle pointing along (dx, dy) with its tip at (x, y).
    void arrowhead(double x, double y, double dx, double dy, double size, Rgb c);
    // Text in the program typeface at magnification m × m, top-left of its first cell at (x, y).
    void text(int x, int y, const std::string& utf8, Rgb c, int magnification = 1);
    // Another picture copied in with its top-left at (x, y), clipped.
    void paste(const Picture& other, int x, int y);
    // Throws std::runtime_error when the file cannot be written.
    void writePng(const std::filesystem::path& file) const;
};

} // namespace mojitan::curriculum
