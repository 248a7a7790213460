#include "shared/strokes/paint_stroke.h"

#include <cmath>
#include <utility>

namespace mojitan {

namespace {

constexpr float STEEP_LIMIT = 20.0f;

// One segment, painted from its left end, or from its top end when it is steep, at steps of
// exactly 1; the loop limit is the far end's coordinate, so the last disc may stop short of
// it by less than a pixel.
void paintSegment(StrokePoint a, StrokePoint b, const BrushPainter& brush) {
    if (a.x > b.x) std::swap(a, b);
    if (std::fabs(a.x - b.x) < STEEP_LIMIT) {
        if (a.y > b.y) std::swap(a, b);
        if (b.y == a.y) b.y += 0.1f;
        float gradient = (b.x - a.x) / (b.y - a.y);
        for (int i = 0;; ++i) {
            float y = a.y + static_cast<float>(i);
            if (!(y <= b.y)) break;
            brush(a.x + (y - a.y) * gradient, y);
        }
    } else {
        float gradient = (b.y - a.y) / (b.x - a.x);
        for (int i = 0;; ++i) {
            float x = a.x + static_cast<float>(i);
            if (!(x <= b.x)) break;
            brush(x, a.y + (x - a.x) * gradient);
        }
    }
}

bool isMarker(float x) { return x == END_OF_STROKE || x == END_OF_KANJI; }

} // namespace

StrokePaint paintStroke(const KanjiStrokes& strokes, int s, const BrushPainter& brush) {
    if (s < 1 || s >= STROKE_SLOTS) return StrokePaint::STROKE_ENDED;
    const auto& points = strokes.points[static_cast<size_t>(s)];

    // Below two points the file is outside its format: a stroke without points paints
    // nothing, a stroke of one point (its second slot already a marker) is one dab of the
    // brush, rather than a segment running to the marker's x of 999.
    if (points[1].x == END_OF_STROKE) return StrokePaint::STROKE_ENDED;
    if (isMarker(points[2].x)) {
        brush(points[1].x, points[1].y);
        return points[2].x == END_OF_KANJI ? StrokePaint::KANJI_ENDED : StrokePaint::STROKE_ENDED;
    }

    for (int k = 1;; ++k) {
        paintSegment(points[static_cast<size_t>(k)], points[static_cast<size_t>(k + 1)], brush);
        // No marker before the last slot (a damaged table): the storage ends the stroke.
        if (k + 2 >= POINT_SLOTS) return StrokePaint::STROKE_ENDED;
        float next = points[static_cast<size_t>(k + 2)].x;
        if (next == END_OF_STROKE) return StrokePaint::STROKE_ENDED;
        if (next == END_OF_KANJI) return StrokePaint::KANJI_ENDED;
    }
}

} // namespace mojitan
