#include "tools/curriculum/fitting/pixel_geometry.h"
#include "tools/curriculum/fitting/stroke_sampling.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/curriculum/fitting/brush_mask.h"

namespace mojitan::curriculum {

namespace {


Point2 rounded(Point2 p) { return {roundCoordinate(p.x), roundCoordinate(p.y)}; }

double distanceToSegment(Point2 p, Point2 a, Point2 b) {
    const double vx = b.x - a.x, vy = b.y - a.y, wx = p.x - a.x, wy = p.y - a.y;
    const double ll = vx * vx + vy * vy;
    const double t = ll > 0 ? std::clamp((wx * vx + wy * vy) / ll, 0.0, 1.0) : 0.0;
    const double dx = wx - t * vx, dy = wy - t * vy;
    return std::sqrt(dx * dx + dy * dy);
}

// Greedy: from each chosen point the farthest next one whose segment stays within
// `tolerance` of the line and paints closed; a segment that cannot paint closed at any
// length (a short level stroke) is taken as far as the tolerance allows.
Polyline simplify(const Polyline& dense, double tolerance) {
    const size_t n = dense.size();
    Polyline out{rounded(dense.front())};
    size_t i = 0;
    while (i + 1 < n) {
        size_t chosen = 0, fallback = 0;
        Point2 chosenPoint{}, fallbackPoint{};
        for (size_t j = n - 1; j > i; --j) {
            const Point2 a = out.back();
            Point2 b = rounded(dense[j]);
            // A level segment shorter than the brush's steep limit paints one disc at its
            // left end: tilted by a pixel, the loop runs over two rows and reaches both ends.
            // Its discs then stand up to 19 px apart: a pinched band, but one without a gap.
            double spacing = 3.0;
            if (std::fabs(b.x - a.x) < 20 && std::fabs(b.x - a.x) > 1.5 && std::fabs(b.y - a.y) < 1) {
                const double sign = b.y >= a.y ? 1.0 : -1.0;
                spacing = 19.5;
                for (double tilt : {1.0, 1.1, 1.2}) {  // single precision may lose the exact row
                    b.y = roundCoordinate(a.y + sign * tilt);
                    if (segmentPaintsClosed(a, b, spacing)) break;
                }
            }
            bool within = true;
            for (size_t k = i + 1; k < j && within; ++k) within = distanceToSegment(dense[k], a, b) <= tolerance + 1.0;
            for (size_t k = i + 1; k < j && within; ++k)
                within = distanceToSegment(dense[k], a, rounded(dense[j])) <= tolerance;
            if (!within) continue;
            if (!fallback) fallback = j, fallbackPoint = b;
            if (segmentPaintsClosed(a, b, spacing)) {
                chosen = j;
                chosenPoint = b;
                break;
            }
            if (fallback - j > 40) break;  // far enough below the longest that fits
        }
        if (!chosen) {
            chosen = fallback ? fallback : i + 1;
            chosenPoint = fallback ? fallbackPoint : rounded(dense[i + 1]);
        }
        out.push_back(chosenPoint);
        i = chosen;
    }
    return out;
}

// A level segment shorter than the brush's steep limit paints one disc at its left end:
// tilt its far end by one pixel, so the loop runs over two rows and paints both ends.
void tiltShortLevelSegments(Polyline& points) {
    for (size_t k = 1; k < points.size(); ++k) {
        Point2& a = points[k - 1];
        Point2& b = points[k];
        if (segmentPaintsClosed(a, b, 1e9)) continue;
        if (std::fabs(b.x - a.x) >= 20 || std::fabs(b.y - a.y) >= 1) continue;
        b.y = roundCoordinate(a.y + (b.y >= a.y ? 1.0 : -1.0));
    }
}

// The walk along the ridge steps from pixel to pixel; a short running mean over an even
// spacing takes out that stair without rounding the stroke's corners noticeably. Both ends
// stay where they are.
Polyline smoothed(const Polyline& line) {
    constexpr int HALF = 2;
    Polyline even{line.front()};
    for (size_t i = 1; i < line.size(); ++i) {
        const Point2 a = line[i - 1], b = line[i];
        const double l = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
        const int steps = std::max(1, static_cast<int>(std::ceil(l)));
        for (int k = 1; k <= steps; ++k) even.push_back({a.x + (b.x - a.x) * k / steps, a.y + (b.y - a.y) * k / steps});
    }
    if (even.size() <= 2 * HALF + 1) return line;
    Polyline out(even.size());
    for (size_t i = 0; i < even.size(); ++i) {
        const size_t reach = std::min<size_t>({static_cast<size_t>(HALF), i, even.size() - 1 - i});
        Point2 sum{0, 0};
        for (size_t k = i - reach; k <= i + reach; ++k) sum.x += even[k].x, sum.y += even[k].y;
        out[i] = {sum.x / static_cast<double>(2 * reach + 1), sum.y / static_cast<double>(2 * reach + 1)};
    }
    return out;
}

} // namespace

double roundCoordinate(double value) { return std::round(value * 10.0) / 10.0; }

std::string coordinateText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", roundCoordinate(value));
    std::string s = text;
    if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
    if (s == "-0") s = "0";
    return s;
}

bool segmentPaintsClosed(Point2 a, Point2 b, double spacing, double reach) {
    const float xa = static_cast<float>(a.x), ya = static_cast<float>(a.y);
    const float xb = static_cast<float>(b.x), yb = static_cast<float>(b.y);
    const std::vector<Point2> centres = segmentDiscCentres(xa, ya, xb, yb);
    if (centres.empty()) return false;
    for (size_t i = 1; i < centres.size(); ++i)
        if (std::hypot(centres[i].x - centres[i - 1].x, centres[i].y - centres[i - 1].y) > spacing) return false;
    auto nearest = [&](Point2 p) {
        return std::min(std::hypot(centres.front().x - p.x, centres.front().y - p.y),
                        std::hypot(centres.back().x - p.x, centres.back().y - p.y));
    };
    return nearest(a) <= reach && nearest(b) <= reach;
}

Polyline sampleStroke(const Polyline& dense, const GlyphField& field) {
    // Ends on the ink first: walk inward past samples whose rounded pixel is off it.
    auto onInk = [&](Point2 p) {
        const Point2 r = rounded(p);
        return field.inkAt(toPixel(r.x), toPixel(r.y));
    };
    size_t first = 0, last = dense.size();
    while (first < last && !onInk(dense[first])) ++first;
    while (last > first && !onInk(dense[last - 1])) --last;
    if (last - first < 1) return {};
    Polyline line(dense.begin() + static_cast<long>(first), dense.begin() + static_cast<long>(last));
    if (line.size() == 1) line.push_back(line.front());
    line = smoothed(line);

    Polyline points;
    for (double tolerance : {1.0, 1.3, 1.7, 2.2, 3.0, 4.0, 6.0, 9.0, 14.0, 1e9}) {
        points = simplify(line, tolerance);
        if (points.size() <= static_cast<size_t>(MAX_STROKE_POINTS)) break;
    }
    if (points.size() < 2) points.push_back(points.front());
    tiltShortLevelSegments(points);
    // The tilt may have moved the last point; it stays on the ink or is put back.
    if (!field.inkAt(toPixel(points.back().x), toPixel(points.back().y))) points.back() = rounded(line.back());
    return points;
}

} // namespace mojitan::curriculum
