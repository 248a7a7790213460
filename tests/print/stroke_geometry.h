#pragma once
// Geometry of a loaded kanji's strokes for the tests: where a stroke runs, and how far a
// point lies from it, measured on the polyline of its points.

#include <algorithm>
#include <cmath>
#include <vector>

#include "shared/strokes/kanji_strokes.h"

namespace mojitan::testing {

// The segments of stroke s, up to its marker.
inline std::vector<std::pair<StrokePoint, StrokePoint>> segmentsOf(const KanjiStrokes& k, int s) {
    std::vector<std::pair<StrokePoint, StrokePoint>> segments;
    const auto& p = k.points[static_cast<std::size_t>(s)];
    for (std::size_t j = 1; j + 1 < p.size() && p[j + 1].x != END_OF_STROKE && p[j + 1].x != END_OF_KANJI; ++j)
        segments.emplace_back(p[j], p[j + 1]);
    return segments;
}

// The distance from (x, y) to the polyline of stroke s.
inline double distanceToStroke(const KanjiStrokes& k, int s, double x, double y) {
    double best = INFINITY;
    for (const auto& [a, b] : segmentsOf(k, s)) {
        const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
        const double t = length2 > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / length2, 0.0, 1.0) : 0.0;
        best = std::min(best, std::hypot(x - a.x - t * dx, y - a.y - t * dy));
    }
    return best;
}

// Points along stroke s, one every `step` pixels of the drawing area.
inline std::vector<StrokePoint> alongStroke(const KanjiStrokes& k, int s, double step) {
    std::vector<StrokePoint> points;
    for (const auto& [a, b] : segmentsOf(k, s)) {
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        for (double t = 0; t <= length; t += step)
            points.push_back({static_cast<float>(a.x + (b.x - a.x) * t / length),
                              static_cast<float>(a.y + (b.y - a.y) * t / length)});
    }
    return points;
}

} // namespace mojitan::testing
