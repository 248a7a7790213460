#pragma once
// Helpers shared by the drawing operations of Surface (not part of its interface).

#include <cmath>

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

} // namespace mojitan::drawing
