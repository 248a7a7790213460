#include "tools/curriculum/stroke_tracer.h"

#include <algorithm>
#include <cmath>

#include "tools/curriculum/pixel_geometry.h"

namespace mojitan::curriculum {

namespace {

constexpr double DIRECTION_ARC = 12.0;  // px of course that give a stroke end its direction
constexpr double MARCH_STEP = 0.5;
constexpr double MAX_MARCH = 80.0;      // farther than any tip lies beyond a mapped end
constexpr double OVERSHOOT = 40.0;      // a mapped end this far past the glyph's tip is walked back
constexpr double STRAY_RUN = 12.0;      // ink this short at the end, after a gap: another stroke's
constexpr double NEAREST_INK = 14.0;

bool onInk(const GlyphField& field, Point2 p) { return field.inkAt(toPixel(p.x), toPixel(p.y)); }

// The end of `course` (its last point) carried along its direction to the tip of the ink.
Point2 carriedToTip(const GlyphField& field, const Polyline& course) {
    const Polyline dense = resampled(course, MARCH_STEP);
    const Point2 end = dense.back();
    size_t k = dense.size() - 1;
    double back = 0;
    while (k > 0 && back < DIRECTION_ARC) back += length(dense[k] - dense[k - 1]), --k;
    const Point2 outward = unit(end - dense[k]);

    // Where the mapped course leaves the ink before its end, the glyph's stroke ends there:
    // walk back to its ink, and over a short stray run of ink beyond a gap (the next stroke).
    size_t last = dense.size() - 1;
    for (;;) {
        size_t i = last;
        double walked = 0;
        while (i > 0 && !onInk(field, dense[i]) && walked < OVERSHOOT) walked += length(dense[i] - dense[i - 1]), --i;
        if (!onInk(field, dense[i])) break;  // no ink within reach: look around below
        size_t j = i;
        double run = 0;
        while (j > 0 && onInk(field, dense[j - 1])) run += length(dense[j] - dense[j - 1]), --j;
        if (i == dense.size() - 1 || run >= STRAY_RUN || j == 0) {
            last = i;
            break;
        }
        // A short run of ink after a gap: keep it only when it is all the ink there is.
        size_t g = j;
        double gap = 0;
        while (g > 0 && !onInk(field, dense[g - 1]) && gap < OVERSHOOT) gap += length(dense[g] - dense[g - 1]), --g;
        if (g == 0 || !onInk(field, dense[g - 1])) {
            last = i;
            break;
        }
        last = g - 1;
    }
    Point2 p = dense[last];
    if (!onInk(field, p)) {
        double best = 1e18;
        const int r = static_cast<int>(NEAREST_INK);
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                const Point2 q{std::round(end.x) + dx, std::round(end.y) + dy};
                const double d = dx * dx + dy * dy;
                if (d < best && d <= NEAREST_INK * NEAREST_INK && onInk(field, q)) best = d, p = q;
            }
        if (best > 1e17) return end;
    }
    if (last < dense.size() - 1) return p;  // the course left the ink: its last ink is the tip
    Point2 tip = p;
    for (double t = MARCH_STEP; t <= MAX_MARCH; t += MARCH_STEP) {
        const Point2 q = p + t * outward;
        if (!onInk(field, q)) break;
        tip = q;
    }
    return tip;
}

// Distance from p to segment a–b and the segment's direction.
double segmentDistance(Point2 p, Point2 a, Point2 b) {
    const Point2 v = b - a, w = p - a;
    const double ll = v.x * v.x + v.y * v.y;
    const double t = ll > 0 ? std::clamp((w.x * v.x + w.y * v.y) / ll, 0.0, 1.0) : 0.0;
    return length(w - t * v);
}

} // namespace

double judgedDistance(Point2 a, Point2 b) { return std::fabs(a.x - b.x) + std::fabs(a.y - b.y); }

TracerPoints tracerPoints(const GlyphField& field, const Polyline& mapped) {
    if (mapped.empty()) return {};
    if (mapped.size() == 1) return {mapped.front(), mapped.front()};
    Polyline backwards(mapped.rbegin(), mapped.rend());
    return {carriedToTip(field, backwards), carriedToTip(field, mapped)};
}

double pathLength(const Polyline& line) {
    double total = 0;
    for (size_t i = 1; i < line.size(); ++i) total += length(line[i] - line[i - 1]);
    return total;
}

double longestRetrace(const Polyline& line) {
    // A point of the path retraces when it lies within NEAR of a part drawn at least GAP
    // earlier whose direction is opposed to its own.
    constexpr double NEAR = 3.0, GAP = 6.0, OPPOSED = -0.5;
    const Polyline dense = resampled(line, 1.0);
    if (dense.size() < 3) return 0;
    std::vector<double> arc(dense.size(), 0.0);
    for (size_t i = 1; i < dense.size(); ++i) arc[i] = arc[i - 1] + length(dense[i] - dense[i - 1]);
    double longest = 0, run = 0;
    for (size_t i = 1; i < dense.size(); ++i) {
        const Point2 here = unit(dense[i] - dense[i - 1]);
        bool retracing = false;
        for (size_t j = 1; j < i && !retracing; ++j) {
            if (arc[i] - arc[j] < GAP) break;
            const Point2 there = unit(dense[j] - dense[j - 1]);
            if (here.x * there.x + here.y * there.y > OPPOSED) continue;
            retracing = segmentDistance(dense[i], dense[j - 1], dense[j]) < NEAR;
        }
        run = retracing ? run + (arc[i] - arc[i - 1]) : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

Polyline loadedStroke(const KanjiStrokes& loaded, int s) {
    Polyline line;
    if (s < 1 || s >= STROKE_SLOTS) return line;
    for (int j = 1; j < POINT_SLOTS; ++j) {
        const StrokePoint& p = loaded.points[static_cast<size_t>(s)][static_cast<size_t>(j)];
        if (p.x == END_OF_STROKE || p.x == END_OF_KANJI) break;
        line.push_back({p.x, p.y});
    }
    return line;
}

std::vector<StrokeTrace> judgeTracer(const KanjiStrokes& loaded, const std::vector<TracerPoints>& tracer,
                                     const std::vector<Polyline>& mapped) {
    std::vector<StrokeTrace> out;
    for (int s = 1; s <= loaded.strokeCount && static_cast<size_t>(s) <= tracer.size(); ++s) {
        const Polyline line = loadedStroke(loaded, s);
        StrokeTrace t;
        if (!line.empty()) {
            t.startSum = judgedDistance(tracer[static_cast<size_t>(s - 1)].press, line.front());
            t.endSum = judgedDistance(tracer[static_cast<size_t>(s - 1)].release, line.back());
            t.retrace = longestRetrace(line);
            t.length = pathLength(line);
        }
        if (static_cast<size_t>(s) < tracer.size() && !line.empty()) {
            const Point2 next = tracer[static_cast<size_t>(s)].press;
            t.wrongOrderChecked = judgedDistance(tracer[static_cast<size_t>(s - 1)].press, next) > WRONG_ORDER_APART;
            t.wrongOrderPasses = t.wrongOrderChecked && judgedDistance(next, line.front()) < layout::START_TOLERANCE;
        }
        if (static_cast<size_t>(s) <= mapped.size()) {
            t.sourceRetrace = longestRetrace(mapped[static_cast<size_t>(s - 1)]);
            t.sourceLength = pathLength(mapped[static_cast<size_t>(s - 1)]);
        }
        out.push_back(t);
    }
    return out;
}

} // namespace mojitan::curriculum
