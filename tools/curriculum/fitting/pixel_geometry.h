#pragma once
// Small geometry of the generator's points in window pixels: vector arithmetic, the pixel a
// coordinate falls on (as the programs' drawing rounds it), even resampling of a line.

#include <cmath>

#include "tools/curriculum/sources/kanji_source.h"

namespace mojitan::curriculum {

inline Point2 operator+(Point2 a, Point2 b) { return {a.x + b.x, a.y + b.y}; }
inline Point2 operator-(Point2 a, Point2 b) { return {a.x - b.x, a.y - b.y}; }
inline Point2 operator*(double k, Point2 a) { return {k * a.x, k * a.y}; }
inline double dot(Point2 a, Point2 b) { return a.x * b.x + a.y * b.y; }
inline double length(Point2 a) { return std::sqrt(a.x * a.x + a.y * a.y); }
inline Point2 unit(Point2 a) {
    const double l = length(a);
    return l > 1e-12 ? Point2{a.x / l, a.y / l} : Point2{1, 0};
}

// The pixel a real coordinate falls on: nearest, halves up (floor(v + 0.5)), as drawn.
inline int toPixel(double v) { return static_cast<int>(std::floor(v + 0.5)); }

// Even spacing along the polyline, both ends kept.
Polyline resampled(const Polyline& line, double spacing);

} // namespace mojitan::curriculum
