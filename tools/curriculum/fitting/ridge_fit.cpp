#include "tools/curriculum/fitting/ridge_fit.h"

#include <algorithm>
#include <cmath>

#include "tools/curriculum/fitting/pixel_geometry.h"
#include "tools/curriculum/fitting/turn_peaks.h"

namespace mojitan::curriculum {

namespace {

constexpr double SAMPLE_SPACING = 2.0;  // px between the samples a centreline is refined on

} // namespace

double RidgeFitter::depth(Point2 p) const {
    const double d = inside(p);
    return claimedByOthers(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))) ? 0.15 * d : d;
}

// Every sample moves along its normal onto the glyph stroke's distance ridge, all samples
// of the stroke at once (dynamic programming over the offsets), so that the line stays
// smooth through crossings, where the ridge says nothing about the stroke's own course.
RidgeFitter::Snapped RidgeFitter::snapToRidge(const Polyline& samples) const {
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
Polyline RidgeFitter::snapPiecewise(const Polyline& samples) const {
    constexpr int ARM = 4;                  // samples either side that measure the turn
    constexpr double CORNER_TURN = 0.85;    // radians, about 50°
    constexpr size_t SHORTEST_PIECE = 4;    // samples
    constexpr double MITRE_REACH = 6.0;     // px: a sharp corner's mitre, cut short, does not spike back
    const size_t n = samples.size();
    std::vector<size_t> cuts{0};
    for (size_t i : turnPeaks(samples, ARM, CORNER_TURN))
        if (i - cuts.back() >= SHORTEST_PIECE && n - 1 - i >= SHORTEST_PIECE) cuts.push_back(i);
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
Polyline RidgeFitter::trimToInk(const Polyline& path) const {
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

Polyline RidgeFitter::refineStroke(const Polyline& placed) const {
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

} // namespace mojitan::curriculum
