#pragma once
// A bitmap image loaded from a Windows BMP file and kept for the whole run.

#include <source_location>
#include <string_view>
#include <vector>

#include "shared/screen/surface.h"

namespace mojitan {

class Image {
public:
    Image() = default;
    Image(int width, int height, std::vector<Rgb> pixels);
    int width() const { return width_; }
    int height() const { return height_; }
    Rgb pixel(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }

private:
    int width_ = 0, height_ = 0;
    std::vector<Rgb> pixels_;
};

// Reads a BMP (CP932 program path, mapped like every path) in any of its pixel formats.
// A missing file (or a folder of that name) fails with 63, an unreadable one with 75, and a
// file that is not a readable BMP (truncated, damaged, another format) with 27, never a crash.
Image loadImage(std::string_view cp932Path, std::source_location step = std::source_location::current());

} // namespace mojitan
