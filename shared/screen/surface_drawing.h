#pragma once
// Helpers shared by the drawing operations of Surface (not part of its interface).

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "shared/screen/surface.h"

namespace mojitan::drawing {

// Far enough outside the area that clipping treats it as "beyond", small enough that
// arithmetic on it cannot overflow an int.
constexpr int FAR_OUTSIDE = 1 << 28;

// A real coordinate rounded to the nearest pixel. Halves round up (towards +∞), so a shape
// moved by whole pixels keeps its pixel pattern wherever it lies.
inline int toPixel(double value) {
    if (!(value > -FAR_OUTSIDE)) return -FAR_OUTSIDE;  // also NaN
    if (!(value < FAR_OUTSIDE)) return FAR_OUTSIDE;
    return static_cast<int>(std::floor(value + 0.5));
}

// Paints n pixels of one colour four at a time (12 bytes, two plain stores): filling 3-byte
// pixels one by one, or a library copy with its start-up cost, is several times slower on
// the brush's short spans.
inline void fillPixels(Rgb* p, int n, Rgb colour) {
    auto* bytes = reinterpret_cast<std::uint8_t*>(p);
    if constexpr (std::endian::native == std::endian::little) {
        // Built in registers: a pattern stored in pieces and reloaded whole would stall.
        const std::uint64_t r = colour.r, g = colour.g, b = colour.b;
        const std::uint64_t pixel = r | g << 8 | b << 16;
        const std::uint64_t first8 = pixel | pixel << 24 | (r | g << 8) << 48;   // r g b r g b r g
        const auto last4 = static_cast<std::uint32_t>(b | r << 8 | g << 16 | b << 24);  // b r g b
        for (; n >= 4; n -= 4, bytes += 12) {
            std::memcpy(bytes, &first8, 8);
            std::memcpy(bytes + 8, &last4, 4);
        }
    }
    for (; n > 0; --n, bytes += 3) {
        bytes[0] = colour.r;
        bytes[1] = colour.g;
        bytes[2] = colour.b;
    }
}

} // namespace mojitan::drawing

namespace mojitan {

// Inline here: the brush's discs are made of many short spans.
inline bool Surface::paintSpan(int y, int xa, int xb, Rgb colour, DrawOp op) {
    if (y < 0 || y >= DRAWING_HEIGHT) return false;
    xa = std::max(xa, 0);
    xb = std::min(xb, DRAWING_WIDTH - 1);
    if (xa > xb) return false;
    Rgb* p = pixels_.data() + static_cast<std::size_t>(y) * DRAWING_WIDTH;
    if (op == DrawOp::XOR) {
        for (int x = xa; x <= xb; ++x) {
            p[x].r ^= colour.r;
            p[x].g ^= colour.g;
            p[x].b ^= colour.b;
        }
    } else {
        drawing::fillPixels(p + xa, xb - xa + 1, colour);
    }
    return true;
}

} // namespace mojitan
