#include "shared/strokes/paint_stroke.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace mojitan {

namespace {

constexpr float STEEP_LIMIT = 20.0f;

// A disc centred further than this outside the 800 × 600 picture cannot touch it, so the walk
// along a segment is narrowed to the steps whose centre lies within it; whatever a stroke file
// holds, a segment costs at most about a thousand steps.
constexpr double REACH = BRUSH_RADIUS + 2.0;
constexpr double VISIBLE_LEFT = -REACH, VISIBLE_RIGHT = 800 - 1 + REACH;
constexpr double VISIBLE_TOP = -REACH, VISIBLE_BOTTOM = 600 - 1 + REACH;
// Past this the unit steps of a float no longer exist; the walk stops there.
constexpr double LAST_STEP = 1e15;

bool brushCanTouchPicture(float x, float y) {
    return x >= VISIBLE_LEFT && x <= VISIBLE_RIGHT && y >= VISIBLE_TOP && y <= VISIBLE_BOTTOM;
}

// The steps i ≥ 0 of a walk, [first, last], narrowed to those where base + i · slope lies in
// [low, high] (with a step to spare on each side). An infinite or undefined (NaN) base or
// slope leaves nothing to walk.
struct Steps {
    double first = 0, last = LAST_STEP;
    bool empty() const { return !(first <= last); }

    void narrow(double base, double slope, double low, double high) {
        if (slope == 0) {
            if (!(base >= low && base <= high)) last = -1;
            return;
        }
        double a = (low - base) / slope, b = (high - base) / slope;
        if (a > b) std::swap(a, b);
        if (!(a <= b)) {  // NaN
            last = -1;
            return;
        }
        first = std::max(first, std::floor(a) - 1);
        last = std::min(last, std::ceil(b) + 1);
    }
};

// One segment, painted from its left end, or from its top end when it is steep, at steps of
// exactly 1; the loop limit is the far end's coordinate, so the last disc may stop short of
// it by less than a pixel. Only the steps whose disc can touch the picture are walked; each of
// them paints the disc the whole walk would have painted there.
void paintSegment(StrokePoint a, StrokePoint b, const BrushPainter& brush) {
    if (a.x > b.x) std::swap(a, b);
    const bool steep = std::fabs(a.x - b.x) < STEEP_LIMIT;
    if (steep) {
        if (a.y > b.y) std::swap(a, b);
        if (b.y == a.y) b.y += 0.1f;
    }
    // The walked coordinate advances by 1 a step, the other one by the gradient.
    const float gradient = steep ? (b.x - a.x) / (b.y - a.y) : (b.y - a.y) / (b.x - a.x);
    const float walkedFrom = steep ? a.y : a.x, walkedTo = steep ? b.y : b.x;
    const float otherFrom = steep ? a.x : a.y;

    Steps steps;
    steps.narrow(walkedFrom, 1.0, steep ? VISIBLE_TOP : VISIBLE_LEFT, steep ? VISIBLE_BOTTOM : VISIBLE_RIGHT);
    steps.narrow(otherFrom, gradient, steep ? VISIBLE_LEFT : VISIBLE_TOP, steep ? VISIBLE_RIGHT : VISIBLE_BOTTOM);
    steps.narrow(walkedFrom, 1.0, -HUGE_VAL, walkedTo);  // the far end (a NaN one ends the walk)
    if (steps.empty()) return;

    for (auto i = static_cast<long long>(steps.first); i <= static_cast<long long>(steps.last); ++i) {
        const float walked = walkedFrom + static_cast<float>(i);
        if (!(walked <= walkedTo)) break;
        const float other = otherFrom + (walked - walkedFrom) * gradient;
        const float x = steep ? other : walked, y = steep ? walked : other;
        if (brushCanTouchPicture(x, y)) brush(x, y);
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
        if (brushCanTouchPicture(points[1].x, points[1].y)) brush(points[1].x, points[1].y);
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
