/*
 * Turns a course of points into the pointer readings of an unsteady hand and puts such readings
 * through the judging calls. strokeCourse supplies the points, traceWithWobble walks them by
 * length and adds strays, and judgeReadings plays a list of readings as press, drag and release.
 * Each tracing has a generator of its own, so the seed and the order of the draws fix it: first
 * the change at the end, then the strays from the start onward.
 */
#include "tests/judging/wobble_tracer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace mojitan::pupil::testing {

namespace {

// A uniform value in [low, high] from the generator's raw output, whose sequence the language
// fixes (the standard distributions may differ between libraries).
float uniform(std::mt19937& random, float low, float high) {
    // The largest draw divided by 2^32 rounds to 1 as a float, so high itself can come out.
    return low + (high - low) * static_cast<float>(random() / 4294967296.0);
}

// Walks the course by its length: the point at distance t from the start, straight on beyond
// the last point (a hand that overshoots keeps its last direction).
class CourseWalk {
public:
    // lengths_[k] is the way from the first point to point k, and a repeated point repeats its
    // length. The course needs at least one point and must outlive the walk, which keeps only a
    // reference.
    explicit CourseWalk(const std::vector<StrokePoint>& course) : course_(course) {
        lengths_.push_back(0);
        for (std::size_t k = 1; k < course.size(); ++k)
            lengths_.push_back(lengths_.back() + std::hypot(course[k].x - course[k - 1].x, course[k].y - course[k - 1].y));
    }
    float length() const { return lengths_.back(); }
    StrokePoint at(float t) const {
        if (course_.size() == 1 || t <= 0) return course_.front();
        if (t >= length()) return beyondEnd(t - length());
        // The first point strictly farther than t ends the piece. For (300,200), (380,200),
        // (380,280) the lengths are 0, 80, 160: t = 100 gives k = 2, f = 0.25 and the point
        // (380,220).
        const auto k = static_cast<std::size_t>(std::upper_bound(lengths_.begin(), lengths_.end(), t) - lengths_.begin());
        const float piece = lengths_[k] - lengths_[k - 1], f = piece == 0 ? 0 : (t - lengths_[k - 1]) / piece;
        return {course_[k - 1].x + f * (course_[k].x - course_[k - 1].x), course_[k - 1].y + f * (course_[k].y - course_[k - 1].y)};
    }

private:
    StrokePoint beyondEnd(float extra) const {
        const StrokePoint end = course_.back();
        // Points equal to the last one give no direction, so the search goes back to the nearest
        // one that differs.
        for (std::size_t k = course_.size() - 1; k > 0; --k) {
            const float dx = end.x - course_[k - 1].x, dy = end.y - course_[k - 1].y, piece = std::hypot(dx, dy);
            if (piece > 0) return {end.x + extra * dx / piece, end.y + extra * dy / piece};
        }
        return end;
    }
    const std::vector<StrokePoint>& course_;
    std::vector<float> lengths_;
};

} // namespace

std::vector<StrokePoint> traceWithWobble(const std::vector<StrokePoint>& course, std::uint32_t seed,
                                         const HandWobble& hand) {
    std::mt19937 random(seed);
    const CourseWalk walk(course);
    // On a course shorter than the end's change the sum can be negative; held at 0, it leaves one
    // reading that is both press and release.
    const float stop = std::max(0.0f, walk.length() + uniform(random, -hand.endChange, hand.endChange));
    // The stray at every wavelength along the way, eased from one to the next.
    std::vector<StrokePoint> strays(static_cast<std::size_t>(stop / hand.wavelength) + 2);
    for (StrokePoint& stray : strays)
        stray = {uniform(random, -hand.amplitude, hand.amplitude), uniform(random, -hand.amplitude, hand.amplitude)};
    auto pointerAt = [&](float t) {
        const float w = t / hand.wavelength;
        const auto i = static_cast<std::size_t>(w);
        // The ease goes from 0 to 1 and is flat at both ends, so the path has no kink where one
        // stray hands over to the next. Halfway, at w = 0.5, it is 0.5.
        const float ease = (1 - std::cos(std::numbers::pi_v<float> * (w - static_cast<float>(i)))) / 2;
        // i + 1 stays inside because strays holds two more than the whole wavelengths in stop: for
        // stop = 160 there are 4, and the release reads strays 2 and 3.
        const StrokePoint on = walk.at(t), a = strays[i], b = strays[i + 1];
        return StrokePoint{std::round(on.x + a.x + ease * (b.x - a.x)), std::round(on.y + a.y + ease * (b.y - a.y))};
    };
    std::vector<StrokePoint> readings;
    for (float t = 0; t < stop; t += hand.sampleStep) readings.push_back(pointerAt(t));
    // The release is added at stop itself, so the last gap may be shorter than sampleStep: stop =
    // 10 is read at 0, 4, 8 and 10.
    readings.push_back(pointerAt(stop));
    return readings;
}

std::vector<StrokePoint> strokeCourse(const KanjiStrokes& strokes, int s, bool reversed) {
    std::vector<StrokePoint> course;
    for (int j = 1; j <= strokes.pointCount(s); ++j) course.push_back(strokes.point(s, j));
    if (reversed) std::reverse(course.begin(), course.end());
    return course;
}

} // namespace mojitan::pupil::testing

namespace mojitan::pupil::testing {

Verdict judgeReadings(const KanjiStrokes& strokes, int s, const std::vector<StrokePoint>& readings, Judging rule) {
    const StrokePoint press = readings.front(), release = readings.back();
    if (!pressPasses(strokes, s, press.x, press.y, rule)) return Verdict::PRESS_REFUSED;
    DragCourse course(strokes, s, press.x, press.y);
    // Only the readings between press and release are moves; with one or two readings there are
    // none. The list must not be empty.
    for (std::size_t k = 1; k + 1 < readings.size(); ++k) course.moveTo(readings[k].x, readings[k].y);
    return releasePasses(strokes, s, course, release.x, release.y, rule) ? Verdict::PASSED : Verdict::RELEASE_REFUSED;
}

} // namespace mojitan::pupil::testing
