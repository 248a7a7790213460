#pragma once
// A bitmap image loaded from a Windows BMP file and kept for the whole run.

#include <source_location>
#include <string_view>
#include <vector>

#include "shared/screen/surface.h"

namespace mojitan {

// The largest picture loadImage accepts: 2048 × 2048 pixels, about nine times the 800 × 600
// drawing area (the pictures beside the pupil program fill a few hundred pixels of it; what
// lies past the edge is clipped). A run-length coded BMP can claim this size in a few bytes,
// so the bound is what one such file may cost: about 30 MB and 30 ms while it loads
// (docs/RELIABILITY.md).
constexpr long long LARGEST_IMAGE_PIXELS = 1LL << 22;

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
// A missing file (or a folder of that name) fails with 63, an unreadable one or one that is
// not a regular file (a FIFO, a device: never waited on) with 75, and a
// file that is not a readable BMP (truncated, damaged, another format) with 27, never a crash.
Image loadImage(std::string_view cp932Path, std::source_location step = std::source_location::current());

} // namespace mojitan
