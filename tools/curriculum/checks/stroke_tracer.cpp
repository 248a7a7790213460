/*
 * Judges loaded stroke points against the press and release points of a tracer. judgeTracer takes
 * each stroke through loadedStroke, measures its ends with judgedDistance and its course with
 * longestRetrace and pathLength, and leaves the verdict to StrokeTrace::passes.
 * strokesFailingTracer runs the same judging on a fit and counts the failures. No state is kept
 * between calls.
 */
#include "tools/curriculum/checks/stroke_tracer.h"

#include <algorithm>
#include <cmath>

#include "tools/curriculum/fitting/brush_mask.h"
#include "tools/curriculum/fitting/pixel_geometry.h"
#include "tools/curriculum/fitting/stroke_tips.h"

namespace mojitan::curriculum {

namespace {

// Distance from p to segment a–b and the segment's direction.
double segmentDistance(Point2 p, Point2 a, Point2 b) {
    const Point2 v = b - a, w = p - a;
    const double ll = v.x * v.x + v.y * v.y;
    // The clamp keeps the nearest point on the segment; a zero-length segment is treated as the
    // point a.
    const double t = ll > 0 ? std::clamp((w.x * v.x + w.y * v.y) / ll, 0.0, 1.0) : 0.0;
    return length(w - t * v);
}

} // namespace

// 30 px across and 20 px down count as 50, over TRACER_START_LIMIT (48), though the straight
// distance is about 36.
double judgedDistance(Point2 a, Point2 b) { return std::fabs(a.x - b.x) + std::fabs(a.y - b.y); }

double pathLength(const Polyline& line) {
    double total = 0;
    for (size_t i = 1; i < line.size(); ++i) total += length(line[i] - line[i - 1]);
    return total;
}

double longestRetrace(const Polyline& line) {
    // A point of the path retraces when it lies within NEAR of a part drawn at least GAP
    // earlier whose direction is opposed to its own (more than about 165° apart: the legs of
    // a sharp corner, 厶's, lie close together too, but do not run back over each other).
    constexpr double NEAR = 3.0, GAP = 6.0, OPPOSED = -0.97;
    const Polyline dense = resampled(line, 1.0);
    if (dense.size() < 3) return 0;
    std::vector<double> arc(dense.size(), 0.0);
    std::vector<Point2> heading(dense.size());  // of the step into each point
    for (size_t i = 1; i < dense.size(); ++i) {
        arc[i] = arc[i - 1] + length(dense[i] - dense[i - 1]);
        heading[i] = unit(dense[i] - dense[i - 1]);
    }
    double longest = 0, run = 0;
    for (size_t i = 1; i < dense.size(); ++i) {
        const Point2 here = heading[i];
        bool retracing = false;
        for (size_t j = 1; j < i && !retracing; ++j) {
            // arc grows with j, so all later parts would be nearer still along the path.
            if (arc[i] - arc[j] < GAP) break;
            const Point2 there = heading[j];
            if (here.x * there.x + here.y * there.y > OPPOSED) continue;
            retracing = segmentDistance(dense[i], dense[j - 1], dense[j]) < NEAR;
        }
        // A sample that does not retrace resets the run, so separate stretches are not added up.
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
        // A stroke that fills its slots has no end marker and stops at POINT_SLOTS.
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
            // Starts closer than this are not checked, since one press may suit both strokes.
            t.wrongOrderChecked = judgedDistance(tracer[static_cast<size_t>(s - 1)].press, next) > WRONG_ORDER_APART;
            t.wrongOrderPasses = t.wrongOrderChecked && judgedDistance(next, line.front()) < layout::START_TOLERANCE;
        }
        // Without a mapped stroke sourceRetrace stays 0, so retraces() allows only RETRACE_LIMIT.
        if (static_cast<size_t>(s) <= mapped.size()) {
            t.sourceRetrace = longestRetrace(mapped[static_cast<size_t>(s - 1)]);
            t.sourceLength = pathLength(mapped[static_cast<size_t>(s - 1)]);
        }
        out.push_back(t);
    }
    return out;
}

int strokesFailingTracer(const FittedKanji& fitted) {
    int n = 0;
    // Converted first, so the fit is judged in the form the programs load.
    for (const StrokeTrace& t : judgeTracer(toKanjiStrokes(fitted.strokes), fitted.tracer, fitted.mapped))
        n += !t.passes();
    return n;
}

} // namespace mojitan::curriculum
