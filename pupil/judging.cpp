// The two judging rules. The strict rule's course measure works on straight pieces: the
// drag between two pointer readings and the stroke between two of its points.

#include "pupil/judging.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace mojitan::pupil {

namespace {

// The first position u in [from, 1] on the way a → b that lies within `radius` of p.
std::optional<double> firstWithin(StrokePoint a, StrokePoint b, double from, StrokePoint p, double radius) {
    const double dx = b.x - a.x, dy = b.y - a.y, ex = a.x - p.x, ey = a.y - p.y;
    const double qa = dx * dx + dy * dy, qb = 2 * (dx * ex + dy * ey), qc = ex * ex + ey * ey - radius * radius;
    if (qa == 0) return qc <= 0 ? std::optional<double>(from) : std::nullopt;
    const double discriminant = qb * qb - 4 * qa * qc;
    if (discriminant < 0) return std::nullopt;
    const double root = std::sqrt(discriminant);
    const double enter = std::max((-qb - root) / (2 * qa), from), leave = std::min((-qb + root) / (2 * qa), 1.0);
    return enter <= leave ? std::optional<double>(enter) : std::nullopt;
}

// No point of the strokes after s lies clearly nearer to (x, y) than the asked one does.
bool noStrokeToComeIsClearlyNearer(const KanjiStrokes& strokes, int s, float x, float y, bool lastPoints) {
    auto pointOf = [&](int t) { return lastPoints ? strokes.endPoint(t) : strokes.point(t, 1); };
    const StrokePoint asked = pointOf(s);
    const float askedDistance = judgingDistance(x, y, asked.x, asked.y);
    for (int t = s + 1; t <= strokes.strokeCount; ++t) {
        const StrokePoint other = pointOf(t);
        if (judgingDistance(x, y, other.x, other.y) + STRICT_POINT_MARGIN < askedDistance) return false;
    }
    return true;
}

} // namespace

DragCourse::DragCourse(const KanjiStrokes& strokes, int s, float pressX, float pressY) {
    pointCount_ = strokes.pointCount(s);
    for (int j = 1; j <= pointCount_; ++j) {
        points_[static_cast<size_t>(j - 1)] = strokes.point(s, j);
        if (j > 1) length_ += std::hypot(points_[static_cast<size_t>(j - 1)].x - points_[static_cast<size_t>(j - 2)].x,
                                         points_[static_cast<size_t>(j - 1)].y - points_[static_cast<size_t>(j - 2)].y);
    }
    placeMarks();
    last_ = {pressX, pressY};
    pressAlong_ = along(pressX, pressY);
    moveTo(pressX, pressY);
}

void DragCourse::placeMarks() {
    // Every point of the stroke, and marks between them at most MARK_SPACING apart, so that a
    // drag alongside a neighbouring stroke cannot touch the asked one at its points only.
    const float spacing = std::max(MARK_SPACING, length_ / static_cast<float>(MAX_MARKS - MAX_POINTS_PER_STROKE - 1));
    float walked = 0;
    auto mark = [&](StrokePoint at) {
        // Near the end the hand lets go, a little short of it or beyond.
        const float corridor = length_ - walked <= STRICT_END_CORRIDOR - STRICT_CORRIDOR ? STRICT_END_CORRIDOR : STRICT_CORRIDOR;
        if (markCount_ < MAX_MARKS) marks_[static_cast<size_t>(markCount_++)] = {at, corridor};
    };
    for (int k = 0; k + 1 < pointCount_; ++k) {
        const StrokePoint a = points_[static_cast<size_t>(k)], b = points_[static_cast<size_t>(k + 1)];
        const float piece = std::hypot(b.x - a.x, b.y - a.y);
        // Coordinates far outside the picture make the ratio huge or undefined: one step then.
        const float ratio = piece / spacing;
        const int steps = ratio > 1 && ratio <= MAX_MARKS ? static_cast<int>(std::ceil(ratio)) : 1;
        for (int i = 0; i < steps; ++i) {
            const float f = static_cast<float>(i) / static_cast<float>(steps);
            mark({a.x + f * (b.x - a.x), a.y + f * (b.y - a.y)});
            walked += piece / static_cast<float>(steps);
        }
    }
    if (pointCount_ > 0) {
        walked = length_;
        mark(points_[static_cast<size_t>(pointCount_ - 1)]);
    }
}

void DragCourse::moveTo(float x, float y) {
    const StrokePoint to{x, y};
    double u = 0;
    while (reached_ < markCount_) {
        const Mark& next = marks_[static_cast<size_t>(reached_)];
        const auto at = firstWithin(last_, to, u, next.at, next.corridor);
        if (!at) break;
        u = *at;
        ++reached_;
    }
    last_ = to;
}

bool DragCourse::followsStroke() const {
    // A stroke without points (outside the file format) has no course to keep a pupil from.
    if (markCount_ == 0) return true;
    // A stroke shorter than the brush is one dab, whose direction no hand shows.
    const bool hasDirection = length_ >= 2 * layout::BRUSH_RADIUS;
    return reached_ == markCount_ && (!hasDirection || along(last_.x, last_.y) > pressAlong_);
}

float DragCourse::along(float x, float y) const {
    double best = std::numeric_limits<double>::infinity(), bestAlong = 0, walked = 0;
    for (int k = 0; k + 1 < pointCount_; ++k) {
        const StrokePoint a = points_[static_cast<size_t>(k)], b = points_[static_cast<size_t>(k + 1)];
        const double dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
        // Before the first point and beyond the last the stroke goes on straight for the width
        // of the corridor, so that a press a little short of the start counts as behind it.
        const double reach = length == 0 ? 0 : STRICT_CORRIDOR / length;
        double u = length == 0 ? 0 : ((x - a.x) * dx + (y - a.y) * dy) / (length * length);
        u = std::clamp(u, k == 0 ? -reach : 0.0, k + 2 == pointCount_ ? 1 + reach : 1.0);
        const double distance = std::hypot(a.x + u * dx - x, a.y + u * dy - y);
        if (distance < best) {
            best = distance;
            bestAlong = walked + u * length;
        }
        walked += length;
    }
    return static_cast<float>(bestAlong);
}

bool pressPasses(const KanjiStrokes& strokes, int s, float px, float py, Judging rule) {
    const StrokePoint start = strokes.point(s, 1);
    if (!(judgingDistance(px, py, start.x, start.y) < layout::START_TOLERANCE)) return false;
    return rule == Judging::Part || noStrokeToComeIsClearlyNearer(strokes, s, px, py, false);
}

bool releasePasses(const KanjiStrokes& strokes, int s, DragCourse course, float px, float py, Judging rule) {
    const StrokePoint end = strokes.endPoint(s);
    if (!(judgingDistance(px, py, end.x, end.y) < layout::END_TOLERANCE)) return false;
    if (rule == Judging::Part) return true;
    course.moveTo(px, py);
    return noStrokeToComeIsClearlyNearer(strokes, s, px, py, true) && course.followsStroke();
}

} // namespace mojitan::pupil
