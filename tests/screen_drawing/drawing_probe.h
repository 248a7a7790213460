#pragma once
// Small measurements over a Surface shared by the drawing tests.

#include <algorithm>
#include <climits>
#include <functional>
#include <tuple>

#include "shared/screen/surface.h"

namespace mojitan::testing {

// The smallest box holding every pixel for which the predicate holds; empty when none does.
struct PixelBox {
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    int count = 0;
    bool empty() const { return count == 0; }
    int width() const { return empty() ? 0 : right - left + 1; }
    int height() const { return empty() ? 0 : bottom - top + 1; }
};

inline PixelBox findPixels(const Surface& s, const std::function<bool(int, int, Rgb)>& wanted,
                           int x0 = 0, int y0 = 0, int x1 = DRAWING_WIDTH - 1, int y1 = DRAWING_HEIGHT - 1) {
    PixelBox box;
    for (int y = std::max(y0, 0); y <= std::min(y1, DRAWING_HEIGHT - 1); ++y)
        for (int x = std::max(x0, 0); x <= std::min(x1, DRAWING_WIDTH - 1); ++x)
            if (wanted(x, y, s.pixel(x, y))) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
                ++box.count;
            }
    return box;
}

inline PixelBox pixelsOfColour(const Surface& s, Rgb colour, int x0 = 0, int y0 = 0,
                               int x1 = DRAWING_WIDTH - 1, int y1 = DRAWING_HEIGHT - 1) {
    return findPixels(s, [&](int, int, Rgb p) { return p == colour; }, x0, y0, x1, y1);
}

// Pixels that differ from a reference picture.
inline PixelBox changedPixels(const Surface& s, const Surface& before) {
    return findPixels(s, [&](int x, int y, Rgb p) { return !(p == before.pixel(x, y)); });
}

// "The ink" of text drawn in `ink` over a plain `ground`: a blend of the two that lies at
// least half-way to the ink. Pixels of any other colour are not ink.
inline bool isInk(Rgb p, Rgb ground, Rgb ink) {
    double sum = 0;
    int channels = 0;
    for (auto [g, i, v] : {std::tuple{ground.r, ink.r, p.r}, std::tuple{ground.g, ink.g, p.g},
                           std::tuple{ground.b, ink.b, p.b}}) {
        if (g == i) {
            if (v != g) return false;
            continue;
        }
        double part = double(v - g) / double(i - g);
        if (part < -0.01 || part > 1.01) return false;
        sum += part;
        ++channels;
    }
    return channels > 0 && sum / channels >= 0.5;
}

} // namespace mojitan::testing
