#include "tools/curriculum/stroke_fitting.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>

#include "shared/files/cp932.h"
#include "shared/strokes/kanji_strokes.h"
#include "tools/curriculum/distance_map.h"
#include "tools/curriculum/glyph_field.h"
#include "tools/curriculum/glyph_ink.h"
#include "tools/curriculum/pixel_geometry.h"
#include "tools/curriculum/stroke_sampling.h"
#include "tools/curriculum/stroke_tips.h"

namespace mojitan::curriculum {

namespace {

constexpr double SOURCE_BOX = 109.0;
constexpr double SAMPLE_SPACING = 2.0;  // px between the samples a centreline is refined on
constexpr double BRUSH_REACH = 12.0;    // a branch nearer the line than this is painted anyway


// The share of a course's length that lies on the ink.
double inkShare(const GlyphField& field, const Polyline& course) {
    const Polyline dense = resampled(course, 1.0);
    size_t on = 0;
    for (const Point2& p : dense)
        if (field.insideAt(p.x, p.y) >= 0.5) ++on;
    return dense.empty() ? 0.0 : static_cast<double>(on) / static_cast<double>(dense.size());
}

// Scale and offset per axis, source box → window pixels.
struct AxisFit {
    double sx, tx, sy, ty;
    Point2 apply(Point2 p) const { return {sx * p.x + tx, sy * p.y + ty}; }
};

struct AxisLeastSquares;

class Fitter {
public:
    Fitter(const GlyphField& field) : field_(field) {
        skeletonDistance_ = distanceTo(field.skeleton, field.width, field.height, nearestSkeleton_);
        for (int y = 0; y < field.height; ++y)
            for (int x = 0; x < field.width; ++x)
                if (field.skeleton[static_cast<size_t>(y) * field.width + x])
                    skeletonPoints_.push_back({double(field.left + x), double(field.top + y)});
    }

    AxisFit globalFit(const std::vector<Polyline>& source) const;
    AxisFit partFit(const std::vector<Polyline>& source, const std::vector<size_t>& part, const AxisFit& whole) const;
    void addModelToSkeleton(AxisLeastSquares& sums, const std::vector<Point2>& model, const AxisFit& fit,
                            double reach) const;
    Polyline refineStroke(const Polyline& placed) const;
    // Ink near other strokes' lines counts for little while a stroke is fitted again, so a
    // stroke that landed on a neighbour's ink moves to ink of its own.
    void avoid(const std::vector<std::uint32_t>* claims, std::uint32_t own) { claims_ = claims, own_ = own; }

private:
    double inside(Point2 p) const { return field_.insideAt(p.x, p.y); }
    bool claimedByOthers(int x, int y) const {
        return claims_ && field_.contains(x, y) && ((*claims_)[field_.index(x, y)] & ~own_) != 0;
    }
    double depth(Point2 p) const {
        const double d = inside(p);
        return claimedByOthers(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))) ? 0.15 * d : d;
    }
    std::optional<Point2> nearestSkeleton(Point2 p) const {
        const int x = static_cast<int>(std::lround(p.x)), y = static_cast<int>(std::lround(p.y));
        if (!field_.contains(x, y)) return std::nullopt;
        const int i = nearestSkeleton_[field_.index(x, y)];
        if (i < 0) return std::nullopt;
        return Point2{double(field_.left + i % field_.width), double(field_.top + i / field_.width)};
    }
    struct Snapped {
        Polyline points;
        std::vector<Point2> normals;
        std::vector<int> offsets;
    };
    Snapped snapToRidge(const Polyline& samples) const;
    Polyline snapPiecewise(const Polyline& samples) const;
    Polyline trimToInk(const Polyline& path) const;
    Polyline extendEnd(const Polyline& path) const;  // carries the last point out
    std::vector<Point2> hookBeyond(const Polyline& path, const std::vector<Point2>& walk) const;
    std::vector<Point2> farthestBranch(Point2 start, const std::vector<Point2>& own, double reach, double least) const;
public:
    Polyline intoCorners(const Polyline& path) const;
private:
public:
    Polyline extendEnds(const Polyline& path) const;
private:

    const GlyphField& field_;
    std::vector<float> skeletonDistance_;
    std::vector<int> nearestSkeleton_;
    std::vector<Point2> skeletonPoints_;
    const std::vector<std::uint32_t>* claims_ = nullptr;
    std::uint32_t own_ = 0;
};

// Sums of the per-axis least squares target ≈ s · source + t over matched point pairs.
struct AxisLeastSquares {
    enum Axis { X, Y };
    double n = 0;
    double a[2] = {0, 0}, b[2] = {0, 0}, aa[2] = {0, 0}, ab[2] = {0, 0};

    void add(Point2 source, Point2 target) {
        n += 1;
        const double s[2] = {source.x, source.y}, t[2] = {target.x, target.y};
        for (int k = 0; k < 2; ++k) a[k] += s[k], b[k] += t[k], aa[k] += s[k] * s[k], ab[k] += s[k] * t[k];
    }
    // The scale (clamped to lo…hi) and offset of one axis; where the source's spread on the
    // axis is too small (det below minDet · n²) only the offset moves.
    void solve(Axis k, double minDet, double lo, double hi, double& scale, double& offset) const {
        const double det = n * aa[k] - a[k] * a[k];
        if (det >= minDet * n * n) scale = std::clamp((n * ab[k] - a[k] * b[k]) / det, lo, hi);
        offset = (b[k] - scale * a[k]) / n;
    }
};

// The source point whose placement by `fit` lies nearest to q, and its squared distance.
std::pair<double, Point2> nearestPlaced(const std::vector<Point2>& source, const AxisFit& fit, Point2 q) {
    double best = 1e18;
    Point2 bestSource{};
    for (const Point2& m : source) {
        const Point2 d = fit.apply(m) - q;
        const double dd = d.x * d.x + d.y * d.y;
        if (dd < best) best = dd, bestSource = m;
    }
    return {best, bestSource};
}

// Every source point, placed by `fit`, paired with the skeleton pixel nearest to it when that
// lies within reach.
void Fitter::addModelToSkeleton(AxisLeastSquares& sums, const std::vector<Point2>& model, const AxisFit& fit,
                                double reach) const {
    for (const Point2& m : model) {
        const Point2 p = fit.apply(m);
        if (auto q = nearestSkeleton(p); q && length(*q - p) < reach) sums.add(m, *q);
    }
}

// Scale and offset that bring the source centrelines onto the glyph's skeleton: start with
// the boxes matched, then iterate closest points both ways (source → skeleton and
// skeleton → source), so that neither a shrunken nor a swollen fit pays off.
AxisFit Fitter::globalFit(const std::vector<Polyline>& source) const {
    std::vector<Point2> model;
    for (const Polyline& line : source)
        for (const Point2& p : resampled(line, 1.0)) model.push_back(p);
    double mx0 = 1e9, mx1 = -1e9, my0 = 1e9, my1 = -1e9, sx0 = 1e9, sx1 = -1e9, sy0 = 1e9, sy1 = -1e9;
    for (const Point2& p : model) {
        mx0 = std::min(mx0, p.x), mx1 = std::max(mx1, p.x), my0 = std::min(my0, p.y), my1 = std::max(my1, p.y);
    }
    for (const Point2& p : skeletonPoints_) {
        sx0 = std::min(sx0, p.x), sx1 = std::max(sx1, p.x), sy0 = std::min(sy0, p.y), sy1 = std::max(sy1, p.y);
    }
    const double nominal = layout::MODEL_KANJI_CELL / SOURCE_BOX;
    AxisFit fit{nominal, layout::MODEL_KANJI_X, nominal, layout::MODEL_KANJI_Y};
    auto boxScale = [&](double m0, double m1, double s0, double s1) {
        // A one-line glyph (一) has no extent across its line: keep the nominal scale there.
        if (m1 - m0 < 8 || s1 - s0 < 8 * nominal) return nominal;
        return std::clamp((s1 - s0) / (m1 - m0), 0.7 * nominal, 1.4 * nominal);
    };
    fit.sx = boxScale(mx0, mx1, sx0, sx1);
    fit.sy = boxScale(my0, my1, sy0, sy1);
    fit.tx = (sx0 + sx1) / 2 - fit.sx * (mx0 + mx1) / 2;
    fit.ty = (sy0 + sy1) / 2 - fit.sy * (my0 + my1) / 2;

    std::vector<Point2> modelSparse;
    for (size_t i = 0; i < model.size(); i += 3) modelSparse.push_back(model[i]);
    for (int iteration = 0; iteration < 8; ++iteration) {
        const double reach = iteration < 3 ? 30.0 : 15.0;
        AxisLeastSquares sums;
        addModelToSkeleton(sums, model, fit, reach);
        for (size_t i = 0; i < skeletonPoints_.size(); i += 3) {
            const Point2& q = skeletonPoints_[i];
            const auto [best, bestM] = nearestPlaced(modelSparse, fit, q);
            if (best < reach * reach) sums.add(bestM, q);
        }
        if (sums.n < 10) break;
        // No extent on an axis: move only.
        sums.solve(AxisLeastSquares::X, 1e-6, 0.7 * nominal, 1.4 * nominal, fit.sx, fit.tx);
        sums.solve(AxisLeastSquares::Y, 1e-6, 0.7 * nominal, 1.4 * nominal, fit.sy, fit.ty);
    }
    return fit;
}

// The strokes of one part of the kanji (a radical beside or above the rest) again, from the
// fit of the whole: typefaces proportion the parts of a kanji differently from the source.
// Only the skeleton nearer to this part than to the others takes part.
AxisFit Fitter::partFit(const std::vector<Polyline>& source, const std::vector<size_t>& part, const AxisFit& whole) const {
    std::vector<Point2> model, others;
    std::vector<bool> inPart(source.size(), false);
    for (size_t s : part) inPart[s] = true;
    for (size_t s = 0; s < source.size(); ++s)
        for (const Point2& p : resampled(source[s], 1.0)) (inPart[s] ? model : others).push_back(p);
    std::vector<Point2> othersPlaced;
    for (size_t i = 0; i < others.size(); i += 2) othersPlaced.push_back(whole.apply(others[i]));
    std::vector<Point2> modelSparse;
    for (size_t i = 0; i < model.size(); i += 3) modelSparse.push_back(model[i]);
    AxisFit fit = whole;
    for (int iteration = 0; iteration < 6; ++iteration) {
        constexpr double reach = 15.0;
        AxisLeastSquares sums;
        addModelToSkeleton(sums, model, fit, reach);
        for (size_t i = 0; i < skeletonPoints_.size(); i += 3) {
            const Point2& q = skeletonPoints_[i];
            const auto [best, bestM] = nearestPlaced(modelSparse, fit, q);
            if (best >= reach * reach) continue;
            double other = 1e18;
            for (const Point2& o : othersPlaced) other = std::min(other, (o.x - q.x) * (o.x - q.x) + (o.y - q.y) * (o.y - q.y));
            if (best < other) sums.add(bestM, q);
        }
        if (sums.n < 10) break;
        // Too little extent to scale a part (a spread of under 5 pixels): move only.
        sums.solve(AxisLeastSquares::X, 25.0, 0.75 * whole.sx, 1.3 * whole.sx, fit.sx, fit.tx);
        sums.solve(AxisLeastSquares::Y, 25.0, 0.75 * whole.sy, 1.3 * whole.sy, fit.sy, fit.ty);
    }
    return fit;
}

// Two parts side by side or one above the other: the split of the strokes, by their source
// boxes, that leaves the widest gap (a small overlap allowed), each part two strokes or more.
std::vector<std::vector<size_t>> splitParts(const std::vector<Polyline>& source, const std::vector<size_t>& strokes) {
    constexpr double OVERLAP = 2.0;
    struct Box {
        double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    };
    std::vector<Box> boxes(source.size());
    for (size_t s : strokes)
        for (const Point2& p : source[s]) {
            Box& b = boxes[s];
            b.x0 = std::min(b.x0, p.x), b.x1 = std::max(b.x1, p.x), b.y0 = std::min(b.y0, p.y), b.y1 = std::max(b.y1, p.y);
        }
    double bestGap = -OVERLAP;
    std::vector<std::vector<size_t>> best;
    for (int axis = 0; axis < 2; ++axis) {
        std::vector<size_t> order = strokes;
        auto lo = [&](size_t s) { return axis == 0 ? boxes[s].x0 : boxes[s].y0; };
        auto hi = [&](size_t s) { return axis == 0 ? boxes[s].x1 : boxes[s].y1; };
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return lo(a) < lo(b); });
        double reach = -1e9;
        for (size_t k = 0; k + 1 < order.size(); ++k) {
            reach = std::max(reach, hi(order[k]));
            const double gap = lo(order[k + 1]) - reach;
            if (k + 1 >= 2 && order.size() - k - 1 >= 2 && gap > bestGap) {
                bestGap = gap;
                best = {std::vector<size_t>(order.begin(), order.begin() + static_cast<long>(k) + 1),
                        std::vector<size_t>(order.begin() + static_cast<long>(k) + 1, order.end())};
            }
        }
    }
    if (best.empty()) return {strokes};
    return best;
}

// Every sample moves along its normal onto the glyph stroke's distance ridge, all samples
// of the stroke at once (dynamic programming over the offsets), so that the line stays
// smooth through crossings, where the ridge says nothing about the stroke's own course.
Fitter::Snapped Fitter::snapToRidge(const Polyline& samples) const {
    constexpr int REACH = 12;
    constexpr int STATES = 2 * REACH + 1;
    constexpr double CAP = 13.0, PRIOR = 0.015, SMOOTH = 0.6;
    const size_t n = samples.size();
    std::vector<Point2> normals(n, Point2{0, 1});
    if (n < 2) return {samples, normals, std::vector<int>(n, 0)};
    for (size_t i = 0; i < n; ++i) {
        const size_t a = i >= 3 ? i - 3 : 0, b = std::min(n - 1, i + 3);
        const Point2 t = unit(samples[b] - samples[a]);
        normals[i] = {-t.y, t.x};
    }
    std::vector<double> cost(n * STATES);
    std::vector<int> from(n * STATES);
    auto unary = [&](size_t i, int o) {
        const double d = depth(samples[i] + double(o) * normals[i]);
        return -std::min(d, CAP) + PRIOR * o * o;
    };
    for (int o = -REACH; o <= REACH; ++o) cost[static_cast<size_t>(o + REACH)] = unary(0, o);
    for (size_t i = 1; i < n; ++i)
        for (int o = -REACH; o <= REACH; ++o) {
            double best = 1e18;
            int arg = 0;
            for (int p = -REACH; p <= REACH; ++p) {
                const double c = cost[(i - 1) * STATES + static_cast<size_t>(p + REACH)] + SMOOTH * (o - p) * (o - p);
                if (c < best) best = c, arg = p;
            }
            cost[i * STATES + static_cast<size_t>(o + REACH)] = best + unary(i, o);
            from[i * STATES + static_cast<size_t>(o + REACH)] = arg;
        }
    int o = 0;
    double best = 1e18;
    for (int p = -REACH; p <= REACH; ++p)
        if (cost[(n - 1) * STATES + static_cast<size_t>(p + REACH)] < best)
            best = cost[(n - 1) * STATES + static_cast<size_t>(p + REACH)], o = p;
    Snapped out{Polyline(n), normals, std::vector<int>(n)};
    for (size_t i = n; i-- > 0;) {
        out.points[i] = samples[i] + double(o) * normals[i];
        out.offsets[i] = o;
        if (i > 0) o = from[i * STATES + static_cast<size_t>(o + REACH)];
    }
    return out;
}

// A stroke that turns sharply (横折, the hook of レ) is snapped piece by piece between its
// corners, where a normal means nothing, and the pieces are joined again where their
// offset lines meet: the mitre of the glyph's own corner.
Polyline Fitter::snapPiecewise(const Polyline& samples) const {
    constexpr int ARM = 4;                  // samples either side that measure the turn
    constexpr double CORNER_TURN = 0.85;    // radians, about 50°
    constexpr size_t SHORTEST_PIECE = 4;    // samples
    constexpr double MITRE_REACH = 6.0;     // px: a sharp corner's mitre, cut short, does not spike back
    const size_t n = samples.size();
    std::vector<double> turn(n, 0.0);
    for (size_t i = ARM; i + ARM < n; ++i) {
        const Point2 a = unit(samples[i] - samples[i - ARM]), b = unit(samples[i + ARM] - samples[i]);
        turn[i] = std::acos(std::clamp(a.x * b.x + a.y * b.y, -1.0, 1.0));
    }
    std::vector<size_t> cuts{0};
    for (size_t i = ARM; i + ARM < n; ++i) {
        if (turn[i] < CORNER_TURN) continue;
        bool peak = true;
        for (size_t k = i - ARM; k <= i + ARM; ++k)
            if (turn[k] > turn[i] || (turn[k] == turn[i] && k < i)) peak = false;
        if (peak && i - cuts.back() >= SHORTEST_PIECE && n - 1 - i >= SHORTEST_PIECE) cuts.push_back(i);
    }
    cuts.push_back(n - 1);
    Polyline out;
    Snapped previous;
    for (size_t c = 0; c + 1 < cuts.size(); ++c) {
        Snapped piece = snapToRidge(Polyline(samples.begin() + static_cast<long>(cuts[c]),
                                             samples.begin() + static_cast<long>(cuts[c + 1]) + 1));
        if (c == 0) {
            out = piece.points;
        } else {
            const Point2 corner = samples[cuts[c]];
            const Point2 na = previous.normals.back(), nb = piece.normals.front();
            const double oa = previous.offsets.back(), ob = piece.offsets.front();
            const double det = na.x * nb.y - na.y * nb.x;
            Point2 mitre = 0.5 * (out.back() + piece.points.front());
            if (std::fabs(det) > 0.3) {
                const Point2 u{(oa * nb.y - na.y * ob) / det, (na.x * ob - oa * nb.x) / det};
                if (length(u) < 20) mitre = corner + std::min(1.0, MITRE_REACH / std::max(length(u), 1e-9)) * u;
            }
            out.back() = mitre;
            out.insert(out.end(), piece.points.begin() + 1, piece.points.end());
        }
        previous = std::move(piece);
    }
    return out;
}

// Cuts the ends of the line that lie off the ink: a source centreline that overshoots the
// glyph's stroke, or runs through a gap into the next stroke, loses what lies beyond. A
// short stretch of ink cut off by such a gap goes too; gaps within the line stay (corners).
Polyline Fitter::trimToInk(const Polyline& path) const {
    constexpr double ON_INK = 1.0;
    constexpr size_t STRAY = 6;  // samples: a run this short beyond a gap is another stroke's ink
    const size_t n = path.size();
    std::vector<bool> on(n);
    for (size_t i = 0; i < n; ++i) on[i] = inside(path[i]) >= ON_INK;
    auto firstKept = [&](auto index) {
        size_t i = 0;
        for (;;) {
            while (i < n && !on[index(i)]) ++i;
            if (i >= n) return n;
            size_t j = i;
            while (j < n && on[index(j)]) ++j;
            if (j - i >= STRAY || j >= n || i == 0) return i;
            // A short run after an off-ink start: keep it only when no more ink follows.
            size_t k = j;
            while (k < n && !on[index(k)]) ++k;
            if (k >= n) return i;
            i = k;
        }
    };
    const size_t start = firstKept([](size_t i) { return i; });
    if (start >= n) return {};
    const size_t fromEnd = firstKept([&](size_t i) { return n - 1 - i; });
    const size_t end = n - 1 - fromEnd;
    if (end < start) return {};
    return Polyline(path.begin() + static_cast<long>(start), path.begin() + static_cast<long>(end) + 1);
}

// Follows the ridge beyond the last point, in the stroke's direction, out to where the
// glyph's stroke ends, and stops a brush radius short of its tip, so the brush's disc
// reaches the tip without spilling past it.
Polyline Fitter::extendEnd(const Polyline& path) const {
    constexpr double MAX_EXTENSION = 40.0, TIP = 0.5, BACK_OFF = 9.0;
    const double TURN_LIMIT = std::cos(0.9);
    if (path.size() < 2) return path;
    const Point2 last = path.back();
    size_t k = path.size() - 1;
    double back = 0;
    while (k > 0 && back < 8.0) back += length(path[k] - path[k - 1]), --k;
    const Point2 outward = unit(last - path[k]);
    std::vector<Point2> walk{last};
    auto walkOn = [&](Point2 p, Point2 dir) {
        const Point2 heading = dir;
        for (double walked = 0; walked < MAX_EXTENSION; walked += 1.0) {
            // The next step goes where the ink is deepest within a modest turn, so the walk
            // follows a curving sweep to its tip.
            Point2 bestQ = p + dir;
            double bestD = inside(bestQ);
            for (double angle : {-0.5, -0.33, -0.17, 0.17, 0.33, 0.5}) {
                const double c = std::cos(angle), sn = std::sin(angle);
                const Point2 r = p + Point2{dir.x * c - dir.y * sn, dir.x * sn + dir.y * c};
                const double d = inside(r);
                if (d > bestD + 0.2) bestD = d, bestQ = r;
            }
            if (bestD < TIP) break;
            dir = unit(0.6 * dir + 0.4 * unit(bestQ - p));
            // A walk that has turned far from where it set out follows another stroke's ink.
            if (dir.x * heading.x + dir.y * heading.y < TURN_LIMIT) break;
            p = bestQ;
            walk.push_back(p);
        }
    };
    walkOn(last, outward);
    // A hook (はね) leaves the tip at a sharp turn: where the glyph's skeleton goes on from
    // here onto ink of no other stroke and away from this one, the end follows it, smoothed
    // (skeleton pixels step in stairs), and then on to the tip of the ink.
    if (const std::vector<Point2> hook = hookBeyond(path, walk); !hook.empty()) {
        // The walk went on to the tip of the corner; the hook leaves from the skeleton inside it.
        size_t nearest = 0;
        for (size_t i = 1; i < walk.size(); ++i)
            if (length(walk[i] - hook.front()) < length(walk[nearest] - hook.front())) nearest = i;
        walk.resize(nearest + 1);
        for (size_t i = 0; i < hook.size(); ++i) {
            const size_t a = i >= 3 ? i - 3 : 0, b = std::min(hook.size() - 1, i + 3);
            Point2 sum{0, 0};
            for (size_t k = a; k <= b; ++k) sum = sum + hook[k];
            walk.push_back((1.0 / static_cast<double>(b - a + 1)) * sum);
        }
        if (hook.size() >= 4) walkOn(walk.back(), unit(hook.back() - hook[hook.size() - 4]));
    }
    // The tip is where the walk ended; step back along the walk.
    double fromTip = 0;
    size_t end = walk.size() - 1;
    while (end > 0 && fromTip + length(walk[end] - walk[end - 1]) <= BACK_OFF) {
        fromTip += length(walk[end] - walk[end - 1]);
        --end;
    }
    Polyline out = path;
    if (end == 0) {
        // The ink ends within a brush radius of the last point: pull the end back as well,
        // as far as the stroke allows.
        double short_ = BACK_OFF - fromTip;
        while (out.size() > 2 && short_ > 0) {
            short_ -= length(out[out.size() - 1] - out[out.size() - 2]);
            if (short_ < 0) break;
            out.pop_back();
        }
        return out;
    }
    for (size_t i = 1; i <= end; ++i) out.push_back(walk[i]);
    return out;
}

// Over the skeleton, unclaimed by other strokes, from `start` at most `reach` far: the path
// to the pixel that lies farthest off the stroke's own line (`own`), when that is more than
// `least`; empty otherwise.
std::vector<Point2> Fitter::farthestBranch(Point2 start, const std::vector<Point2>& own, double reach, double least) const {
    auto offOwn = [&](Point2 q) {
        double d = 1e18;
        for (const Point2& o : own) d = std::min(d, (o.x - q.x) * (o.x - q.x) + (o.y - q.y) * (o.y - q.y));
        return std::sqrt(d);
    };
    const int w = field_.width;
    auto index = [&](Point2 q) { return static_cast<int>((q.y - field_.top) * w + (q.x - field_.left)); };
    std::vector<int> order{index(start)};
    std::unordered_map<int, std::pair<int, double>> seen{{order[0], {-1, 0.0}}};
    for (size_t head = 0; head < order.size(); ++head) {
        const int i = order[head];
        const double d = seen[i].second;
        const int x = i % w, y = i / w;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                if (!dx && !dy) continue;
                const int nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= w || ny >= field_.height) continue;
                const int j = ny * w + nx;
                if (!field_.skeleton[static_cast<size_t>(j)] || seen.count(j)) continue;
                if (claimedByOthers(field_.left + nx, field_.top + ny)) continue;
                const double nd = d + ((dx && dy) ? std::sqrt(2.0) : 1.0);
                if (nd > reach) continue;
                seen[j] = {i, nd};
                order.push_back(j);
            }
    }
    // The reached pixel farthest off the line is the branch's tip (the skeleton may end in a
    // small fork there rather than in a single end pixel).
    int best = -1;
    double bestOff = least;
    for (int i : order) {
        const double off = offOwn({double(field_.left + i % w), double(field_.top + i / w)});
        if (off > bestOff) bestOff = off, best = i;
    }
    std::vector<Point2> branch;
    for (int i = best; i >= 0; i = seen[i].first) branch.push_back({double(field_.left + i % w), double(field_.top + i / w)});
    std::reverse(branch.begin(), branch.end());
    return branch;
}

// The skeleton path from the tip of the walk to the far end of a hook, or nothing: a
// skeleton end reached over unclaimed skeleton that lies clearly off the stroke's own line.
std::vector<Point2> Fitter::hookBeyond(const Polyline& path, const std::vector<Point2>& walk) const {
    constexpr double REACH = 120.0, CLEAR = 6.0;
    const Point2 tip = walk.back();
    double halfWidth = 0;
    for (const Point2& p : walk) halfWidth = std::max(halfWidth, inside(p));
    for (size_t i = path.size() > 10 ? path.size() - 10 : 0; i < path.size(); ++i) halfWidth = std::max(halfWidth, inside(path[i]));
    const auto start = nearestSkeleton(tip);
    if (!start || length(*start - tip) > 1.6 * halfWidth + 2) return {};

    // The stroke's own line, to measure how far off it a skeleton pixel lies.
    std::vector<Point2> own(walk.begin(), walk.end());
    own.insert(own.end(), path.begin(), path.end());
    return farthestBranch(*start, own, REACH, halfWidth + CLEAR);
}

// A corner of the glyph's stroke (the foot of レ, of 乚) may run out into a point beyond
// where the centreline turns: the line makes a detour into it and back, so the brush paints
// the corner as the typeface draws it.
Polyline Fitter::intoCorners(const Polyline& path) const {
    constexpr int ARM = 6;                 // samples either side that measure the turn
    constexpr double TURN = 0.9, SPUR_REACH = 45.0, BACK_OFF = 9.0, END_ROOM = 10.0;
    const size_t n = path.size();
    if (n < 2 * ARM + 1) return path;
    std::vector<double> turn(n, 0.0);
    for (size_t i = ARM; i + ARM < n; ++i) {
        const Point2 a = unit(path[i] - path[i - ARM]), b = unit(path[i + ARM] - path[i]);
        turn[i] = std::acos(std::clamp(a.x * b.x + a.y * b.y, -1.0, 1.0));
    }
    std::vector<Point2> own(path.begin(), path.end());
    Polyline out;
    double walked = 0, total = 0;
    for (size_t i = 1; i < n; ++i) total += length(path[i] - path[i - 1]);
    for (size_t i = 0; i < n; ++i) {
        if (i > 0) walked += length(path[i] - path[i - 1]);
        out.push_back(path[i]);
        if (i < ARM || i + ARM >= n || turn[i] < TURN || walked < END_ROOM || total - walked < END_ROOM) continue;
        bool peak = true;
        for (size_t k = i - ARM; k <= i + ARM; ++k)
            if (turn[k] > turn[i] || (turn[k] == turn[i] && k < i)) peak = false;
        if (!peak) continue;
        const auto start = nearestSkeleton(path[i]);
        if (!start || length(*start - path[i]) > 6) continue;
        const std::vector<Point2> spur = farthestBranch(*start, own, SPUR_REACH, BRUSH_REACH);
        if (spur.size() < 2) continue;
        // Out to a brush radius short of the point's tip, and back.
        double fromTip = 0;
        size_t end = spur.size() - 1;
        while (end > 0 && fromTip + length(spur[end] - spur[end - 1]) <= BACK_OFF) fromTip += length(spur[end] - spur[end - 1]), --end;
        if (length(spur[end] - path[i]) < 3) continue;
        out.push_back(spur[end]);
        out.push_back(path[i]);
    }
    return out;
}

Polyline Fitter::refineStroke(const Polyline& placed) const {
    Polyline samples = resampled(placed, SAMPLE_SPACING);
    if (samples.size() < 2) samples = {placed.front(), placed.front() + Point2{0.5, 0.5}};
    std::vector<std::pair<int, int>> pixels;
    for (const Point2& p : samples) pixels.push_back({static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))});

    // The whole stroke first moves to where its centreline lies deepest in the ink; a stroke
    // that finds no ink close by (a dot the typeface sets apart) looks farther.
    auto shifted = [&](int reach, int step, double prior) {
        auto score = [&](int sx, int sy) {
            double s = 0;
            for (const auto& [x, y] : pixels) {
                const double d = std::min(field_.insideAt(x + sx, y + sy), 13.0f);
                s += claimedByOthers(x + sx, y + sy) ? 0.15 * d : d;
            }
            return s / static_cast<double>(samples.size()) - prior * (sx * sx + sy * sy);
        };
        int bx = 0, by = 0;
        double bestScore = score(0, 0);
        for (int dy = -reach; dy <= reach; dy += step)
            for (int dx = -reach; dx <= reach; dx += step)
                if (const double s = score(dx, dy); s > bestScore) bestScore = s, bx = dx, by = dy;
        const int cx = bx, cy = by;
        for (int dy = -step / 2; dy <= step / 2; ++dy)
            for (int dx = -step / 2; dx <= step / 2; ++dx)
                if (const double s = score(cx + dx, cy + dy); s > bestScore) bestScore = s, bx = cx + dx, by = cy + dy;
        Polyline moved = samples;
        for (Point2& p : moved) p = p + Point2{double(bx), double(by)};
        return trimToInk(snapPiecewise(moved));
    };
    Polyline path = shifted(14, 2, 0.01);
    if (claims_) {
        // Fitting again away from the others: the candidate with more ink of its own wins.
        auto own = [&](const Polyline& line) {
            int n = 0;
            for (const Point2& p : line)
                if (inside(p) >= 2.0 && !claimedByOthers(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))))
                    ++n;
            return n;
        };
        Polyline wide = shifted(39, 3, 0.002);
        if (own(wide) > own(path)) path = std::move(wide);
    } else if (path.size() < std::max<size_t>(2, samples.size() / 3)) {
        Polyline wide = shifted(39, 3, 0.002);
        if (wide.size() > path.size()) path = std::move(wide);
    }
    if (path.size() < 2) return {};
    return path;
}

Polyline Fitter::extendEnds(const Polyline& path) const {
    Polyline out = extendEnd(path);
    std::reverse(out.begin(), out.end());
    out = extendEnd(out);
    std::reverse(out.begin(), out.end());
    return out;
}

} // namespace

FittedKanji fitStrokes(const GlyphInk& glyph, const std::vector<Polyline>& sourceStrokes) {
    FittedKanji result;
    if (sourceStrokes.empty()) {
        result.problem = "no strokes";
        return result;
    }
    if (sourceStrokes.size() > static_cast<size_t>(MAX_STROKES)) {
        result.problem = std::to_string(sourceStrokes.size()) + " strokes, more than the data can hold";
        return result;
    }
    const GlyphField field = makeGlyphField(glyph, INSIDE | SKELETON);
    if (field.inkPixels == 0) {
        result.problem = "the glyph has no ink";
        return result;
    }
    Fitter fitter(field);
    const AxisFit whole = fitter.globalFit(sourceStrokes);
    // Then each part of the kanji on its own, and the parts of those parts once more.
    std::vector<AxisFit> fits(sourceStrokes.size(), whole);
    std::vector<size_t> all(sourceStrokes.size());
    for (size_t s = 0; s < all.size(); ++s) all[s] = s;
    for (const std::vector<size_t>& part : splitParts(sourceStrokes, all)) {
        if (part.size() == all.size()) break;
        const AxisFit partWhole = fitter.partFit(sourceStrokes, part, whole);
        for (const std::vector<size_t>& inner : splitParts(sourceStrokes, part)) {
            const AxisFit f = inner.size() == part.size() ? partWhole : fitter.partFit(sourceStrokes, inner, partWhole);
            for (size_t s : inner) fits[s] = f;
        }
    }
    std::vector<Polyline> placed(sourceStrokes.size()), paths(sourceStrokes.size());
    for (size_t s = 0; s < sourceStrokes.size(); ++s) {
        for (const Point2& p : sourceStrokes[s]) placed[s].push_back(fits[s].apply(p));
        if (placed[s].empty()) {
            result.problem = "stroke " + std::to_string(s + 1) + " has no points";
            return result;
        }
        paths[s] = fitter.refineStroke(placed[s]);
    }

    // Two strokes on one glyph stroke, or a stroke across a hole: fit such a stroke again,
    // away from the others' ink. Claims: per pixel, the strokes whose line runs close by.
    constexpr int CLAIM_RADIUS = 5;
    std::vector<std::uint32_t> claims;
    auto claimAll = [&] {
        claims.assign(static_cast<size_t>(field.width) * field.height, 0);
        for (size_t s = 0; s < paths.size(); ++s)
            for (const Point2& p : paths[s]) {
                const int cx = static_cast<int>(std::lround(p.x)), cy = static_cast<int>(std::lround(p.y));
                for (int dy = -CLAIM_RADIUS; dy <= CLAIM_RADIUS; ++dy)
                    for (int dx = -CLAIM_RADIUS; dx <= CLAIM_RADIUS; ++dx)
                        if (dx * dx + dy * dy <= CLAIM_RADIUS * CLAIM_RADIUS && field.contains(cx + dx, cy + dy))
                            claims[field.index(cx + dx, cy + dy)] |= 1u << s;
            }
    };
    auto trouble = [&](size_t s, const Polyline& path) {
        if (path.size() < 2) return 1.0;
        size_t shared = 0, off = 0;
        const std::uint32_t others = ~(1u << s);
        for (const Point2& p : path) {
            const int x = static_cast<int>(std::lround(p.x)), y = static_cast<int>(std::lround(p.y));
            if (field.contains(x, y) && (claims[field.index(x, y)] & others) != 0) ++shared;
            if (field.insideAt(p.x, p.y) < 2.0) ++off;
        }
        const double n = static_cast<double>(path.size());
        return std::max(shared / n - 0.6, off / n - 0.12);
    };
    claimAll();
    for (size_t s = 0; s < paths.size(); ++s) {
        const double before = trouble(s, paths[s]);
        if (before <= 0) continue;
        fitter.avoid(&claims, 1u << s);
        Polyline again = fitter.refineStroke(placed[s]);
        fitter.avoid(nullptr, 0);
        if (trouble(s, again) < before) {
            paths[s] = std::move(again);
            claimAll();
        }
    }
    // A mapped stroke that misses the glyph's ink (a dot the typeface sets apart) is carried
    // over to where its fitted course found the ink, so that its ends are looked for there.
    for (size_t s = 0; s < placed.size(); ++s) {
        if (paths[s].size() < 2 || inkShare(field, placed[s]) >= 0.5) continue;
        Point2 shift{0, 0};
        for (const Point2& p : paths[s]) {
            Point2 nearest = placed[s].front();
            for (const Point2& q : placed[s])
                if (length(q - p) < length(nearest - p)) nearest = q;
            shift = shift + (p - nearest);
        }
        shift = (1.0 / static_cast<double>(paths[s].size())) * shift;
        for (Point2& p : placed[s]) p = p + shift;
    }
    // Then every end out to the glyph's stroke end.
    const CourseOwners owners = courseOwners(field, placed);
    for (size_t s = 0; s < paths.size(); ++s) {
        if (paths[s].size() < 2) continue;
        fitter.avoid(&claims, 1u << s);
        paths[s] = endAtGlyphTips(field, paths[s], placed[s], &owners, static_cast<int>(s));
        fitter.avoid(nullptr, 0);
    }

    for (size_t s = 0; s < paths.size(); ++s) {
        if (paths[s].size() < 2) {
            result.problem = "stroke " + std::to_string(s + 1) + " does not lie on the glyph";
            return result;
        }
        Polyline sampled = sampleStroke(withoutExcursions(paths[s]), field);
        if (sampled.size() < 2) {
            result.problem = "stroke " + std::to_string(s + 1) + " cannot be sampled onto the ink";
            return result;
        }
        result.strokes.push_back(std::move(sampled));
        result.tracer.push_back(tracerPoints(field, placed, s, owners));
    }
    result.mapped = placed;
    result.ok = true;
    return result;
}

std::vector<FittedKanji> fitKanjiList(const std::vector<KanjiSource>& sources, int threads) {
    std::vector<FittedKanji> results(sources.size());
    std::vector<std::string> kanji;
    for (const KanjiSource& source : sources) kanji.push_back(source.kanji);
    forEachModelGlyph(
        kanji, threads,
        [&](std::size_t i, const GlyphInk& glyph) { results[i] = fitStrokes(glyph, sources[i].strokes); },
        [&](std::size_t i, const std::exception& problem) { results[i].problem = problem.what(); });
    return results;
}

std::vector<std::string> strokeLines(const FittedKanji& fitted) {
    std::vector<std::string> lines;
    for (const Polyline& stroke : fitted.strokes) {
        std::string line;
        for (const Point2& p : stroke) line += coordinateText(p.x) + "," + coordinateText(p.y) + ",";
        line += "*";
        lines.push_back(std::move(line));
    }
    return lines;
}

} // namespace mojitan::curriculum
