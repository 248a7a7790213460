#include "tools/curriculum/fitting/source_placement.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "tools/curriculum/fitting/pixel_geometry.h"
#include "tools/curriculum/glyph/distance_map.h"

namespace mojitan::curriculum {

namespace {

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

// Source units → window pixels when the source box fills the model kanji's cell.
constexpr double NOMINAL_SCALE = layout::MODEL_KANJI_CELL / SOURCE_BOX;

// A bar of the source, the level run a stroke starts with, and the rows of the glyph's bars
// it may land on.
struct SourceBar {
    size_t stroke;
    double y, x0, x1;                // source units
    std::vector<double> rows;        // where the glyph's bars lie, px
};
constexpr size_t FEWEST_BARS = 3;

class SourcePlacement {
public:
    explicit SourcePlacement(const SkeletonLookup& skeleton)
        : field_(skeleton.field), nearestSkeleton_(skeleton.nearest), skeletonPoints_(skeleton.points) {}
    AxisFit globalFit(const std::vector<Polyline>& source) const;
    // firstReach: how far the first iterations look for the part's skeleton.
    // fromBox: the fit starts from the part's box matched to the box of the skeleton nearer
    // to the part than to the others (closest points alone may settle a bar off).
    AxisFit partFit(const std::vector<Polyline>& source, const std::vector<size_t>& part, const AxisFit& whole,
                    const std::vector<AxisFit>& placedBy, double firstReach, bool fromBox = false) const;

    // Per stroke, the whole kanji's fit with its heights warped so that a column of bars one
    // above the other (𠂤's four) lands bar by bar, in order, on the glyph's bars, which the
    // typeface may space quite differently; empty when the kanji has no such column.
    std::vector<AxisFit> barWarp(const std::vector<Polyline>& source, const AxisFit& whole) const;

private:
    void addModelToSkeleton(AxisLeastSquares& sums, const std::vector<Point2>& model, const AxisFit& fit,
                            double reach) const;
    std::optional<Point2> nearestSkeleton(Point2 p) const {
        const int x = static_cast<int>(std::lround(p.x)), y = static_cast<int>(std::lround(p.y));
        if (!field_.contains(x, y)) return std::nullopt;
        const int i = nearestSkeleton_[field_.index(x, y)];
        if (i < 0) return std::nullopt;
        return Point2{double(field_.left + i % field_.width), double(field_.top + i / field_.width)};
    }
    AxisFit boxesMatched(const std::vector<Point2>& model) const;
    std::vector<double> skeletonToOthers(const std::vector<Point2>& othersPlaced) const;
    AxisFit partBoxesMatched(const std::vector<Point2>& model, const std::vector<Point2>& modelSparse,
                             const std::vector<double>& toOthers, const AxisFit& whole) const;
    bool findGlyphBars(SourceBar& bar, const AxisFit& whole) const;

    const GlyphField& field_;
    const std::vector<int>& nearestSkeleton_;
    const std::vector<Point2>& skeletonPoints_;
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

// Every third point: the closest points looked for from the skeleton's side.
std::vector<Point2> everyThird(const std::vector<Point2>& points) {
    std::vector<Point2> sparse;
    for (size_t i = 0; i < points.size(); i += 3) sparse.push_back(points[i]);
    return sparse;
}

// Every source point, placed by `fit`, paired with the skeleton pixel nearest to it when that
// lies within reach.
void SourcePlacement::addModelToSkeleton(AxisLeastSquares& sums, const std::vector<Point2>& model, const AxisFit& fit,
                                double reach) const {
    for (const Point2& m : model) {
        const Point2 p = fit.apply(m);
        if (auto q = nearestSkeleton(p); q && length(*q - p) < reach) sums.add(m, *q);
    }
}

// The source's box matched to the skeleton's, within 0.7–1.4 of the nominal scale.
AxisFit SourcePlacement::boxesMatched(const std::vector<Point2>& model) const {
    double mx0 = 1e9, mx1 = -1e9, my0 = 1e9, my1 = -1e9, sx0 = 1e9, sx1 = -1e9, sy0 = 1e9, sy1 = -1e9;
    for (const Point2& p : model) {
        mx0 = std::min(mx0, p.x), mx1 = std::max(mx1, p.x), my0 = std::min(my0, p.y), my1 = std::max(my1, p.y);
    }
    for (const Point2& p : skeletonPoints_) {
        sx0 = std::min(sx0, p.x), sx1 = std::max(sx1, p.x), sy0 = std::min(sy0, p.y), sy1 = std::max(sy1, p.y);
    }
    AxisFit fit{NOMINAL_SCALE, layout::MODEL_KANJI_X, NOMINAL_SCALE, layout::MODEL_KANJI_Y};
    auto boxScale = [&](double m0, double m1, double s0, double s1) {
        // A one-line glyph (一) has no extent across its line: keep the nominal scale there.
        if (m1 - m0 < 8 || s1 - s0 < 8 * NOMINAL_SCALE) return NOMINAL_SCALE;
        return std::clamp((s1 - s0) / (m1 - m0), 0.7 * NOMINAL_SCALE, 1.4 * NOMINAL_SCALE);
    };
    fit.sx = boxScale(mx0, mx1, sx0, sx1);
    fit.sy = boxScale(my0, my1, sy0, sy1);
    fit.tx = (sx0 + sx1) / 2 - fit.sx * (mx0 + mx1) / 2;
    fit.ty = (sy0 + sy1) / 2 - fit.sy * (my0 + my1) / 2;
    return fit;
}

// Scale and offset that bring the source centrelines onto the glyph's skeleton: start with
// the boxes matched, then iterate closest points both ways (source → skeleton and
// skeleton → source), so that neither a shrunken nor a swollen fit pays off.
AxisFit SourcePlacement::globalFit(const std::vector<Polyline>& source) const {
    std::vector<Point2> model;
    for (const Polyline& line : source)
        for (const Point2& p : resampled(line, 1.0)) model.push_back(p);
    AxisFit fit = boxesMatched(model);
    const std::vector<Point2> modelSparse = everyThird(model);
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
        sums.solve(AxisLeastSquares::X, 1e-6, 0.7 * NOMINAL_SCALE, 1.4 * NOMINAL_SCALE, fit.sx, fit.tx);
        sums.solve(AxisLeastSquares::Y, 1e-6, 0.7 * NOMINAL_SCALE, 1.4 * NOMINAL_SCALE, fit.sy, fit.ty);
    }
    return fit;
}

// The squared distance from every third skeleton pixel to the others' strokes as placed.
std::vector<double> SourcePlacement::skeletonToOthers(const std::vector<Point2>& othersPlaced) const {
    std::vector<double> toOthers;
    for (size_t i = 0; i < skeletonPoints_.size(); i += 3) {
        const Point2& q = skeletonPoints_[i];
        double other = 1e18;
        for (const Point2& o : othersPlaced) other = std::min(other, (o.x - q.x) * (o.x - q.x) + (o.y - q.y) * (o.y - q.y));
        toOthers.push_back(other);
    }
    return toOthers;
}

// The part's box matched to the box of the skeleton nearer to the part (as `whole` places it)
// than to the others, within 0.75–1.3 of the whole kanji's scale.
AxisFit SourcePlacement::partBoxesMatched(const std::vector<Point2>& model, const std::vector<Point2>& modelSparse,
                                          const std::vector<double>& toOthers, const AxisFit& whole) const {
    AxisFit fit = whole;
    double m[4] = {1e9, 1e9, -1e9, -1e9}, k[4] = {1e9, 1e9, -1e9, -1e9};
    for (const Point2& p : model) m[0] = std::min(m[0], p.x), m[1] = std::min(m[1], p.y), m[2] = std::max(m[2], p.x), m[3] = std::max(m[3], p.y);
    for (size_t i = 0, j = 0; i < skeletonPoints_.size(); i += 3, ++j) {
        const Point2& q = skeletonPoints_[i];
        if (nearestPlaced(modelSparse, whole, q).first < toOthers[j])
            k[0] = std::min(k[0], q.x), k[1] = std::min(k[1], q.y), k[2] = std::max(k[2], q.x), k[3] = std::max(k[3], q.y);
    }
    // A part with no extent on an axis (a row of dots) keeps the whole kanji's scale there.
    if (k[2] > k[0] && m[2] - m[0] > 8) fit.sx = std::clamp((k[2] - k[0]) / (m[2] - m[0]), 0.75 * whole.sx, 1.3 * whole.sx);
    if (k[3] > k[1] && m[3] - m[1] > 8) fit.sy = std::clamp((k[3] - k[1]) / (m[3] - m[1]), 0.75 * whole.sy, 1.3 * whole.sy);
    if (k[2] > k[0]) fit.tx = (k[0] + k[2]) / 2 - fit.sx * (m[0] + m[2]) / 2;
    if (k[3] > k[1]) fit.ty = (k[1] + k[3]) / 2 - fit.sy * (m[1] + m[3]) / 2;
    return fit;
}

// The strokes of one part of the kanji (a radical beside or above the rest) again, from the
// fit of the whole: typefaces proportion the parts of a kanji differently from the source.
// Only the skeleton nearer to this part than to the others takes part, the others placed as
// they are by then (placedBy[s]): a part within a part is told from its neighbours where they
// now lie, not where the whole kanji's fit put them.
AxisFit SourcePlacement::partFit(const std::vector<Polyline>& source, const std::vector<size_t>& part, const AxisFit& whole,
                                 const std::vector<AxisFit>& placedBy, double firstReach, bool fromBox) const {
    std::vector<Point2> model;
    std::vector<bool> inPart(source.size(), false);
    for (size_t s : part) inPart[s] = true;
    std::vector<Point2> othersPlaced;
    for (size_t s = 0; s < source.size(); ++s) {
        const Polyline dense = resampled(source[s], 1.0);
        if (inPart[s]) {
            model.insert(model.end(), dense.begin(), dense.end());
        } else {
            for (size_t i = 0; i < dense.size(); i += 2) othersPlaced.push_back(placedBy[s].apply(dense[i]));
        }
    }
    const std::vector<Point2> modelSparse = everyThird(model);
    const std::vector<double> toOthers = skeletonToOthers(othersPlaced);
    AxisFit fit = fromBox && !model.empty() ? partBoxesMatched(model, modelSparse, toOthers, whole) : whole;
    for (int iteration = 0; iteration < 6; ++iteration) {
        const double reach = iteration < 3 ? firstReach : 15.0;
        AxisLeastSquares sums;
        addModelToSkeleton(sums, model, fit, reach);
        for (size_t i = 0, k = 0; i < skeletonPoints_.size(); i += 3, ++k) {
            const Point2& q = skeletonPoints_[i];
            const auto [best, bestM] = nearestPlaced(modelSparse, fit, q);
            if (best < reach * reach && best < toOthers[k]) sums.add(bestM, q);
        }
        if (sums.n < 10) break;
        // Too little extent to scale a part (a spread of under 5 pixels): move only.
        sums.solve(AxisLeastSquares::X, 25.0, 0.75 * whole.sx, 1.3 * whole.sx, fit.sx, fit.tx);
        sums.solve(AxisLeastSquares::Y, 25.0, 0.75 * whole.sy, 1.3 * whole.sy, fit.sy, fit.ty);
    }
    return fit;
}

// The source's bars: the level run each stroke starts with.
std::vector<SourceBar> sourceBars(const std::vector<Polyline>& source) {
    constexpr double LEAST_BAR = 8.0;    // source units of level run at a stroke's start: a bar
    constexpr double LEVEL = 0.3;        // |dy| / |dx| of a level step
    std::vector<SourceBar> bars;
    for (size_t s = 0; s < source.size(); ++s) {
        const Polyline dense = resampled(source[s], 0.5);
        size_t end = 0;
        while (end + 1 < dense.size() && std::fabs(dense[end + 1].y - dense[end].y) <= LEVEL * std::fabs(dense[end + 1].x - dense[end].x)) ++end;
        if (end == 0 || std::fabs(dense[end].x - dense[0].x) < LEAST_BAR) continue;
        double y = 0;
        for (size_t i = 0; i <= end; ++i) y += dense[i].y;
        bars.push_back({s, y / static_cast<double>(end + 1), std::min(dense[0].x, dense[end].x), std::max(dense[0].x, dense[end].x), {}});
    }
    return bars;
}

// The column: the bars overlapping the longest one over half the shorter's length, from the
// top; empty when fewer than FEWEST_BARS.
std::vector<SourceBar> barColumn(const std::vector<SourceBar>& bars) {
    if (bars.size() < FEWEST_BARS) return {};
    const SourceBar longest = *std::max_element(bars.begin(), bars.end(), [](const SourceBar& a, const SourceBar& b) { return a.x1 - a.x0 < b.x1 - b.x0; });
    std::vector<SourceBar> column;
    for (const SourceBar& b : bars)
        if (std::min(b.x1, longest.x1) - std::max(b.x0, longest.x0) >= 0.5 * std::min(b.x1 - b.x0, longest.x1 - longest.x0)) column.push_back(b);
    if (column.size() < FEWEST_BARS) return {};
    std::sort(column.begin(), column.end(), [](const SourceBar& a, const SourceBar& b) { return a.y < b.y; });
    return column;
}

// Where the glyph has a bar under the source's (as `whole` places it): rows whose skeleton
// runs along the bar's middle, into bar.rows. False when there is none.
bool SourcePlacement::findGlyphBars(SourceBar& bar, const AxisFit& whole) const {
    constexpr double REACH = 70.0;       // px from where the whole fit puts a bar to the glyph's
    constexpr double ON_BAR = 0.6;       // share of a bar's middle the glyph's skeleton runs along
    auto skeletonAt = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            if (field_.contains(x, y + dy) && field_.skeleton[field_.index(x, y + dy)]) return true;
        return false;
    };
    const double a = whole.sx * bar.x0 + whole.tx, c = whole.sx * bar.x1 + whole.tx, m = whole.sy * bar.y + whole.ty;
    const int x0 = static_cast<int>(a + 0.2 * (c - a)), x1 = static_cast<int>(c - 0.2 * (c - a));
    if (x1 <= x0) return false;
    std::vector<double> share;
    const int y0 = static_cast<int>(m - REACH), y1 = static_cast<int>(m + REACH);
    for (int y = y0; y <= y1; ++y) {
        int on = 0;
        for (int x = x0; x <= x1; ++x) on += skeletonAt(x, y);
        share.push_back(static_cast<double>(on) / (x1 - x0 + 1));
    }
    for (size_t i = 0; i < share.size(); ++i) {
        if (share[i] < ON_BAR) continue;
        // The middle of a run of rows on the bar.
        size_t j = i;
        while (j + 1 < share.size() && share[j + 1] >= ON_BAR) ++j;
        bar.rows.push_back(y0 + 0.5 * static_cast<double>(i + j));
        i = j;
    }
    return !bar.rows.empty();
}

// Source height → glyph height, one knot per bar of the column.
using WarpKnots = std::vector<std::pair<double, double>>;

// Each bar on a glyph bar of its own, in order from the top, nearest to where the whole fit
// puts them all (dynamic programming over the bars' candidate rows); empty when they cannot
// be so placed.
WarpKnots barsOnGlyphBars(const std::vector<SourceBar>& column, const AxisFit& whole) {
    constexpr double APART = 8.0;        // px between two glyph bars, at least
    const size_t n = column.size();
    std::vector<std::vector<double>> cost(n);
    std::vector<std::vector<int>> from(n);
    for (size_t i = 0; i < n; ++i) {
        const double m = whole.sy * column[i].y + whole.ty;
        cost[i].assign(column[i].rows.size(), 1e18);
        from[i].assign(column[i].rows.size(), -1);
        for (size_t r = 0; r < column[i].rows.size(); ++r) {
            const double here = std::fabs(column[i].rows[r] - m);
            if (i == 0) {
                cost[i][r] = here;
                continue;
            }
            for (size_t q = 0; q < column[i - 1].rows.size(); ++q)
                if (column[i - 1].rows[q] + APART <= column[i].rows[r] && cost[i - 1][q] + here < cost[i][r])
                    cost[i][r] = cost[i - 1][q] + here, from[i][r] = static_cast<int>(q);
        }
    }
    int r = static_cast<int>(std::min_element(cost[n - 1].begin(), cost[n - 1].end()) - cost[n - 1].begin());
    if (cost[n - 1][static_cast<size_t>(r)] >= 1e17) return {};
    WarpKnots knots(n);
    for (size_t i = n; i-- > 0;) {
        knots[i] = {column[i].y, column[i].rows[static_cast<size_t>(r)]};
        if (i > 0) r = from[i][static_cast<size_t>(r)];
    }
    // Bars at one source height cannot part.
    for (size_t i = 1; i < n; ++i)
        if (knots[i].first <= knots[i - 1].first) return {};
    return knots;
}

// Per stroke, the warp through the knots (and out to the whole fit at the kanji's top and
// bottom) as a scale and offset over the stroke's own height; empty when the warp would fold.
std::vector<AxisFit> warpedFits(const std::vector<Polyline>& source, WarpKnots knots, const AxisFit& whole) {
    double top = 1e9, bottom = -1e9;
    for (const Polyline& line : source)
        for (const Point2& p : line) top = std::min(top, p.y), bottom = std::max(bottom, p.y);
    if (top < knots.front().first) knots.insert(knots.begin(), {top, whole.sy * top + whole.ty});
    if (bottom > knots.back().first) knots.push_back({bottom, whole.sy * bottom + whole.ty});
    for (size_t i = 1; i < knots.size(); ++i)
        if (knots[i].second <= knots[i - 1].second) return {};
    auto warp = [&](double y) {
        size_t i = 1;
        while (i + 1 < knots.size() && y > knots[i].first) ++i;
        const auto [ya, ga] = knots[i - 1];
        const auto [yb, gb] = knots[i];
        return ga + (y - ya) * (gb - ga) / (yb - ya);
    };
    std::vector<AxisFit> fits(source.size(), whole);
    for (size_t s = 0; s < source.size(); ++s) {
        double y0 = 1e9, y1 = -1e9;
        for (const Point2& p : source[s]) y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        if (y1 - y0 > 2.0) {
            fits[s].sy = (warp(y1) - warp(y0)) / (y1 - y0);
            fits[s].ty = warp(y0) - fits[s].sy * y0;
        } else {
            fits[s].ty = warp(0.5 * (y0 + y1)) - whole.sy * 0.5 * (y0 + y1);
        }
    }
    return fits;
}

std::vector<AxisFit> SourcePlacement::barWarp(const std::vector<Polyline>& source, const AxisFit& whole) const {
    std::vector<SourceBar> column = barColumn(sourceBars(source));
    if (column.empty()) return {};
    for (SourceBar& bar : column)
        if (!findGlyphBars(bar, whole)) return {};
    const WarpKnots knots = barsOnGlyphBars(column, whole);
    if (knots.empty()) return {};
    return warpedFits(source, knots, whole);
}

// Two parts side by side or one above the other: the split of the strokes, by their source
// boxes, that leaves the widest gap (an overlap up to `overlap` allowed), each part two strokes
// or more.
std::vector<std::vector<size_t>> splitParts(const std::vector<Polyline>& source, const std::vector<size_t>& strokes,
                                            double overlap = 2.0, size_t fewest = 2) {
    struct Box {
        double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    };
    std::vector<Box> boxes(source.size());
    for (size_t s : strokes)
        for (const Point2& p : source[s]) {
            Box& b = boxes[s];
            b.x0 = std::min(b.x0, p.x), b.x1 = std::max(b.x1, p.x), b.y0 = std::min(b.y0, p.y), b.y1 = std::max(b.y1, p.y);
        }
    double bestGap = -overlap;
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
            if (k + 1 >= fewest && order.size() - k - 1 >= fewest && gap > bestGap) {
                bestGap = gap;
                best = {std::vector<size_t>(order.begin(), order.begin() + static_cast<long>(k) + 1),
                        std::vector<size_t>(order.begin() + static_cast<long>(k) + 1, order.end())};
            }
        }
    }
    if (best.empty()) return {strokes};
    return best;
}

// A radical that wraps round the rest with one long stroke written last (辶's sweep under
// 斤, 廴's): no split of all the strokes leaves a gap, but one without that stroke does. The
// long stroke stays with the whole kanji's fit; the parts either side of the gap are fitted
// on their own.
std::vector<std::vector<size_t>> partsBesideAnEnclosingStroke(const std::vector<Polyline>& source,
                                                              const std::vector<size_t>& strokes) {
    constexpr double LEAST_GAP = 4.0;  // source units clear between the parts
    constexpr double SPANNING = 0.7;   // of the kanji's width or height: the stroke encloses
    constexpr size_t FEWEST = 5;       // strokes: the radical's two and a part of two beside it
    if (strokes.size() < FEWEST) return {};
    auto box = [&](const std::vector<size_t>& part) {
        std::array<double, 4> b{1e9, 1e9, -1e9, -1e9};
        for (size_t s : part)
            for (const Point2& p : source[s])
                b[0] = std::min(b[0], p.x), b[1] = std::min(b[1], p.y), b[2] = std::max(b[2], p.x), b[3] = std::max(b[3], p.y);
        return b;
    };
    const size_t enclosing = strokes.back();
    const auto all = box(strokes), last = box({enclosing});
    if (last[2] - last[0] < SPANNING * (all[2] - all[0]) && last[3] - last[1] < SPANNING * (all[3] - all[1])) return {};
    const std::vector<size_t> rest(strokes.begin(), strokes.end() - 1);
    std::vector<std::vector<size_t>> parts = splitParts(source, rest, -LEAST_GAP);
    if (parts.size() < 2) return {};
    return parts;
}

} // namespace

bool hasEnclosingStroke(const std::vector<Polyline>& sourceStrokes) {
    std::vector<size_t> all(sourceStrokes.size());
    for (size_t s = 0; s < all.size(); ++s) all[s] = s;
    return partsBesideAnEnclosingStroke(sourceStrokes, all).size() >= 2;
}

SkeletonLookup::SkeletonLookup(const GlyphField& glyphField) : field(glyphField) {
    distanceTo(field.skeleton, field.width, field.height, nearest);
    for (int y = 0; y < field.height; ++y)
        for (int x = 0; x < field.width; ++x)
            if (field.skeleton[static_cast<size_t>(y) * field.width + x])
                points.push_back({double(field.left + x), double(field.top + y)});
}

std::vector<AxisFit> placeSourceStrokes(const SkeletonLookup& skeleton, const std::vector<Polyline>& sourceStrokes,
                                        PlacementChoice choice) {
    // A stroke placed on its own beside an enclosing stroke (辶's zigzag, drawn much taller
    // by the typeface) looks farther still.
    constexpr double LONE_STROKE_REACH = 45.0;
    constexpr double INNER_OVERLAP = 16.0;
    const SourcePlacement placement(skeleton);
    const AxisFit whole = placement.globalFit(sourceStrokes);
    // Last, each stroke on its own where it lies by then, told from the others as placed.
    auto strokeByStroke = [&](std::vector<AxisFit> fits) {
        if (!choice.strokeByStroke) return fits;
        const std::vector<AxisFit> placed = fits;
        for (size_t s = 0; s < fits.size(); ++s)
            fits[s] = placement.partFit(sourceStrokes, {s}, placed[s], placed, choice.partReach);
        return fits;
    };
    if (choice.barWarp) {
        const std::vector<AxisFit> warped = placement.barWarp(sourceStrokes, whole);
        return strokeByStroke(warped.empty() ? std::vector<AxisFit>(sourceStrokes.size(), whole) : warped);
    }
    // Then each part of the kanji on its own, and the parts of those parts once more.
    std::vector<AxisFit> fits(sourceStrokes.size(), whole);
    if (!choice.byParts) return strokeByStroke(fits);
    std::vector<size_t> all(sourceStrokes.size());
    for (size_t s = 0; s < all.size(); ++s) all[s] = s;
    const std::vector<std::vector<size_t>> parts =
        choice.besideEnclosingStroke ? partsBesideAnEnclosingStroke(sourceStrokes, all) : splitParts(sourceStrokes, all);
    if (parts.size() < 2) return strokeByStroke(fits);
    const std::vector<AxisFit> wholeFits = fits;
    std::vector<AxisFit> partFits;
    for (const std::vector<size_t>& part : parts) {
        partFits.push_back(placement.partFit(sourceStrokes, part, whole, wholeFits, choice.partReach, choice.partBoxes));
        for (size_t s : part) fits[s] = partFits.back();
    }
    if (!choice.innerParts) return strokeByStroke(fits);
    // The inner parts are told from their neighbours as the parts place them.
    const std::vector<AxisFit> byParts = fits;
    for (size_t k = 0; k < parts.size(); ++k) {
        // Beside an enclosing stroke a part of two strokes (辶's dot and zigzag) is two.
        std::vector<std::vector<size_t>> inner =
            splitParts(sourceStrokes, parts[k], 2.0, choice.besideEnclosingStroke && parts[k].size() == 2 ? 1 : 2);
        // Within a part a stroke may reach into its neighbour (者's ノ over its 日): split
        // there too rather than fit the part as one.
        if (inner.size() < 2) inner = splitParts(sourceStrokes, parts[k], INNER_OVERLAP);
        if (inner.size() < 2) continue;
        for (const std::vector<size_t>& p : inner) {
            const AxisFit f = placement.partFit(sourceStrokes, p, partFits[k], byParts,
                                                p.size() == 1 ? LONE_STROKE_REACH : choice.partReach);
            for (size_t s : p) fits[s] = f;
        }
    }
    return strokeByStroke(fits);
}

} // namespace mojitan::curriculum
