#include "tools/curriculum/fitting/opening_runs.h"

#include <algorithm>
#include <cmath>

#include "tools/curriculum/fitting/pixel_geometry.h"

namespace mojitan::curriculum {

namespace {

// Two courses share a run where they lie this close (px) and more than about 155° apart; a
// start's run must begin within START_SLACK px and may lose the other course for GAP px.
constexpr double NEAR = 4.0, OPPOSED = -0.9, START_SLACK = 4.0, GAP = 2.0;
// The share of a stroke's length a cut may take at most: beyond it the stroke is not one
// that strayed onto a neighbour but one the fit put on the wrong ink altogether.
constexpr double MOST_CUT = 0.6;
// How close (px of path) to the neighbour's end or start its part of the run must reach to
// be its closing or opening run.
constexpr double END_SLACK = 6.0;
// An end may lie this far (px) beyond the other stroke's: each stops a brush radius short of
// its tip, and the two tips need not be one.
constexpr double END_REACH = 12.0;

struct Course {
    Polyline points;             // every px
    std::vector<double> arc;     // px from the first point
    std::vector<Point2> heading; // over a few px either side
    double length() const { return arc.empty() ? 0 : arc.back(); }
};

Course courseOf(const Polyline& path) {
    Course c;
    c.points = resampled(path, 1.0);
    c.arc.assign(c.points.size(), 0.0);
    for (size_t i = 1; i < c.points.size(); ++i) c.arc[i] = c.arc[i - 1] + length(c.points[i] - c.points[i - 1]);
    for (size_t i = 0; i < c.points.size(); ++i) {
        const size_t a = i >= 3 ? i - 3 : 0, b = std::min(c.points.size() - 1, i + 3);
        c.heading.push_back(unit(c.points[b] - c.points[a]));
    }
    return c;
}

// The run of `own` from its first point along `other` in the opposite direction: where it
// ends on `own`, and the stretch of `other` it lies along.
struct SharedRun {
    double ownEnd = 0, otherFrom = 0, otherTo = 0;
};

// With `eitherWay`, a run along `other` in its own direction counts too.
SharedRun openingRun(const Course& own, const Course& other, bool eitherWay = false, double slack = START_SLACK) {
    SharedRun run;
    bool found = false;
    for (size_t i = 0; i < own.points.size() && other.points.size() >= 2; ++i) {
        size_t nearest = other.points.size();
        double closest = NEAR;
        for (size_t j = 0; j < other.points.size(); ++j)
            if (const double d = length(own.points[i] - other.points[j]); d < closest) closest = d, nearest = j;
        const double alignment = nearest < other.points.size() ? dot(own.heading[i], other.heading[nearest]) : 0.0;
        const bool opposed = alignment < OPPOSED || (eitherWay && alignment > -OPPOSED);
        if (opposed) {
            if (!found) run.otherFrom = run.otherTo = other.arc[nearest];
            found = true;
            run.ownEnd = own.arc[i];
            run.otherFrom = std::min(run.otherFrom, other.arc[nearest]);
            run.otherTo = std::max(run.otherTo, other.arc[nearest]);
        } else if (found ? own.arc[i] - run.ownEnd > GAP : own.arc[i] > slack) {
            break;
        }
    }
    return run;
}

// Mean distance of the points to the polyline.
double meanDistance(const Polyline& points, const Polyline& line) {
    if (points.empty() || line.empty()) return 1e9;
    double total = 0;
    for (const Point2& p : points) {
        double best = length(p - line.front());
        for (size_t i = 1; i < line.size(); ++i) {
            const Point2 v = line[i] - line[i - 1], w = p - line[i - 1];
            const double ll = dot(v, v);
            const double t = ll > 0 ? std::clamp(dot(w, v) / ll, 0.0, 1.0) : 0.0;
            best = std::min(best, length(w - t * v));
        }
        total += best;
    }
    return total / static_cast<double>(points.size());
}

// The path from `at` px onwards, or up to `at` px.
Polyline fromArc(const Polyline& path, double at) {
    Polyline out;
    double walked = 0;
    for (size_t i = 1; i < path.size(); ++i) {
        const double seg = length(path[i] - path[i - 1]);
        if (out.empty() && walked + seg >= at) out.push_back(path[i - 1] + (seg > 0 ? (at - walked) / seg : 0) * (path[i] - path[i - 1]));
        if (!out.empty() && length(path[i] - out.back()) > 1e-9) out.push_back(path[i]);
        walked += seg;
    }
    return out.size() >= 2 ? out : path;
}

Polyline upToArc(const Polyline& path, double at) {
    Polyline out{path.front()};
    double walked = 0;
    for (size_t i = 1; i < path.size(); ++i) {
        const double seg = length(path[i] - path[i - 1]);
        if (walked + seg >= at) {
            out.push_back(path[i - 1] + (seg > 0 ? (at - walked) / seg : 0) * (path[i] - path[i - 1]));
            break;
        }
        out.push_back(path[i]);
        walked += seg;
    }
    return out.size() >= 2 ? out : path;
}

Polyline reversed(const Polyline& path) { return Polyline(path.rbegin(), path.rend()); }

} // namespace

std::vector<RunCut> withoutSharedRuns(std::vector<Polyline>& paths, const std::vector<Polyline>& placed) {
    std::vector<RunCut> cuts(paths.size());
    std::vector<Course> courses;
    for (const Polyline& p : paths) courses.push_back(courseOf(p));
    for (size_t s = 0; s < paths.size(); ++s)
        for (size_t t = 0; t < paths.size(); ++t) {
            if (t == s || s >= placed.size() || t >= placed.size()) continue;
            const SharedRun run = openingRun(courses[s], courses[t]);
            if (run.ownEnd < SHARED_RUN_MIN) continue;
            // Whose ink the run lies on: the stroke whose KanjiVG course runs nearer to it.
            Polyline shared;
            for (size_t i = 0; i < courses[s].points.size() && courses[s].arc[i] <= run.ownEnd; ++i)
                shared.push_back(courses[s].points[i]);
            const bool onOthersInk = meanDistance(shared, placed[t]) < meanDistance(shared, placed[s]);
            if (onOthersInk) {
                // s's start was carried up its neighbour: it starts where it leaves it.
                if (run.ownEnd > MOST_CUT * courses[s].length()) continue;
                paths[s] = fromArc(paths[s], run.ownEnd);
                cuts[s].start += run.ownEnd;
                courses[s] = courseOf(paths[s]);
            } else if (run.otherTo >= courses[t].length() - END_SLACK) {
                // t's end was carried on along s's opening: it ends where it came onto it.
                if (courses[t].length() - run.otherFrom > MOST_CUT * courses[t].length()) continue;
                cuts[t].end += courses[t].length() - run.otherFrom;
                paths[t] = upToArc(paths[t], run.otherFrom);
                courses[t] = courseOf(paths[t]);
            } else if (run.otherFrom <= END_SLACK) {
                // Both open on the same ink, t's start carried along s: t starts where it leaves s.
                if (run.otherTo > MOST_CUT * courses[t].length()) continue;
                paths[t] = fromArc(paths[t], run.otherTo);
                cuts[t].start += run.otherTo;
                courses[t] = courseOf(paths[t]);
            }
        }
    // An end carried on along another stroke's ink, either way (宀's hook of 察 down onto 祭):
    // it ends where it came onto it.
    for (size_t s = 0; s < paths.size() && s < placed.size(); ++s)
        for (size_t t = 0; t < paths.size() && t < placed.size(); ++t) {
            if (t == s) continue;
            const Course closing = courseOf(reversed(paths[s]));
            const SharedRun run = openingRun(closing, courses[t], true, END_REACH);
            if (run.ownEnd < SHARED_RUN_MIN || run.ownEnd > MOST_CUT * closing.length()) continue;
            Polyline shared;
            for (size_t i = 0; i < closing.points.size() && closing.arc[i] <= run.ownEnd; ++i)
                shared.push_back(closing.points[i]);
            if (meanDistance(shared, placed[t]) >= meanDistance(shared, placed[s])) continue;
            paths[s] = upToArc(paths[s], closing.length() - run.ownEnd);
            cuts[s].end += run.ownEnd;
            courses[s] = courseOf(paths[s]);
        }
    return cuts;
}

} // namespace mojitan::curriculum
