#include "tools/curriculum/checks/independent_judge.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <limits>
#include <optional>
#include <stdexcept>

#include "shared/layout.h"
#include "shared/screen/surface.h"

// Everything below is this judge's own, down to the resampling: a fault in the fitting's
// geometry must not be repeated here, or the two would agree on it.

namespace mojitan::curriculum {

namespace {

constexpr int W = DRAWING_WIDTH, H = DRAWING_HEIGHT;
// The maps cover the model kanji's cell and a margin round it, not the whole picture: the
// glyph's ink lies in the cell, and no mapped point is looked up farther out than that.
constexpr int MARGIN = 60;
constexpr int X0 = layout::MODEL_KANJI_X - MARGIN, X1 = layout::MODEL_KANJI_X + layout::MODEL_KANJI_CELL + MARGIN;
constexpr int Y0 = layout::MODEL_KANJI_Y - MARGIN, Y1 = layout::MODEL_KANJI_Y + layout::MODEL_KANJI_CELL + MARGIN;
static_assert(X0 >= 0 && Y0 >= 0 && X1 <= W && Y1 <= H);
bool inBox(int x, int y) { return x >= X0 && y >= Y0 && x < X1 && y < Y1; }
// The box pixel nearest to a point.
int boxPixel(Point2 p) {
    const int x = std::clamp(static_cast<int>(std::lround(p.x)), X0, X1 - 1);
    const int y = std::clamp(static_cast<int>(std::lround(p.y)), Y0, Y1 - 1);
    return y * W + x;
}

Point2 minus(Point2 p, Point2 q) { return {p.x - q.x, p.y - q.y}; }
double norm(Point2 p) { return std::sqrt(p.x * p.x + p.y * p.y); }
double squared(Point2 p) { return p.x * p.x + p.y * p.y; }
double sumDistance(Point2 p, Point2 q) { return std::fabs(p.x - q.x) + std::fabs(p.y - q.y); }

// Points every `step` along the line, both ends kept.
Polyline evenlySpaced(const Polyline& line, double step) {
    Polyline out;
    if (line.empty()) return out;
    out.push_back(line.front());
    double carried = 0;
    for (std::size_t i = 1; i < line.size(); ++i) {
        const Point2 from = line[i - 1], to = line[i];
        const double span = norm(minus(to, from));
        double at = step - carried;
        while (at <= span) {
            const double t = at / span;
            out.push_back({from.x + t * (to.x - from.x), from.y + t * (to.y - from.y)});
            at += step;
        }
        carried = span - (at - step);
    }
    if (norm(minus(out.back(), line.back())) > 1e-9) out.push_back(line.back());
    return out;
}

// The glyph's centre line as a set of pixels: ink pixels farthest from the background across
// the stroke, found from a chamfer distance (3 per step straight, 4 diagonally).
std::vector<int> centrePixels(const GlyphInk& glyph) {
    std::vector<int> depth(static_cast<std::size_t>(W) * H, 0);
    auto at = [&](int x, int y) -> int& { return depth[static_cast<std::size_t>(y) * W + x]; };
    constexpr int FAR = std::numeric_limits<int>::max() / 4;
    for (int y = Y0; y < Y1; ++y)
        for (int x = X0; x < X1; ++x) at(x, y) = glyph.ink(x, y) ? FAR : 0;
    auto relax = [&](int x, int y, int dx, int dy, int cost) {
        const int nx = x + dx, ny = y + dy;
        const int from = inBox(nx, ny) ? at(nx, ny) : 0;
        at(x, y) = std::min(at(x, y), from + cost);
    };
    for (int y = Y0; y < Y1; ++y)
        for (int x = X0; x < X1; ++x)
            if (at(x, y)) {
                relax(x, y, -1, 0, 3), relax(x, y, 0, -1, 3), relax(x, y, -1, -1, 4), relax(x, y, 1, -1, 4);
            }
    for (int y = Y1 - 1; y >= Y0; --y)
        for (int x = X1 - 1; x >= X0; --x)
            if (at(x, y)) {
                relax(x, y, 1, 0, 3), relax(x, y, 0, 1, 3), relax(x, y, 1, 1, 4), relax(x, y, -1, 1, 4);
            }
    auto value = [&](int x, int y) { return inBox(x, y) ? at(x, y) : 0; };
    // A crest across the stroke in x or in y: no lower than either side and higher than one.
    auto crest = [](int here, int one, int other) { return here >= one && here >= other && (here > one || here > other); };
    std::vector<int> centre;
    for (int y = Y0; y < Y1; ++y)
        for (int x = X0; x < X1; ++x) {
            const int d = at(x, y);
            if (d <= 3) continue;  // the ink's edge
            if (crest(d, value(x - 1, y), value(x + 1, y)) || crest(d, value(x, y - 1), value(x, y + 1)))
                centre.push_back(y * W + x);
        }
    return centre;
}

// Breadth first over the box from the queued pixels: every 8-neighbour of a pixel taken from
// the queue is offered to claim(to, from), which takes it if it is still free and says
// whether to spread on from it.
template <typename Claim>
void spreadFromSeeds(std::deque<int>& queue, Claim claim) {
    while (!queue.empty()) {
        const int p = queue.front();
        queue.pop_front();
        const int x = p % W, y = p / W;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx, ny = y + dy;
                if (inBox(nx, ny) && claim(ny * W + nx, p)) queue.push_back(ny * W + nx);
            }
    }
}

// For every pixel, the index of a centre pixel near it (breadth first from all of them).
std::vector<int> nearestCentre(const std::vector<int>& centre) {
    std::vector<int> nearest(static_cast<std::size_t>(W) * H, -1);
    std::deque<int> queue;
    for (std::size_t i = 0; i < centre.size(); ++i) {
        nearest[static_cast<std::size_t>(centre[i])] = static_cast<int>(i);
        queue.push_back(centre[i]);
    }
    spreadFromSeeds(queue, [&](int to, int from) {
        int& n = nearest[static_cast<std::size_t>(to)];
        if (n >= 0) return false;
        n = nearest[static_cast<std::size_t>(from)];
        return true;
    });
    return nearest;
}

// Least squares of the affine map over weighted pairs source → target.
struct Normal {
    std::array<double, 9> m{};  // Σ w·[x y 1]ᵀ[x y 1]
    std::array<double, 3> rx{}, ry{};
    void add(Point2 s, Point2 t) {
        const double v[3] = {s.x, s.y, 1};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) m[static_cast<std::size_t>(i * 3 + j)] += v[i] * v[j];
            rx[static_cast<std::size_t>(i)] += v[i] * t.x;
            ry[static_cast<std::size_t>(i)] += v[i] * t.y;
        }
    }
    // Cramer's rule; false when the pairs do not fix the map.
    bool solve(AffineMap& map) const {
        auto det = [](const std::array<double, 9>& a) {
            return a[0] * (a[4] * a[8] - a[5] * a[7]) - a[1] * (a[3] * a[8] - a[5] * a[6]) +
                   a[2] * (a[3] * a[7] - a[4] * a[6]);
        };
        const double d = det(m);
        if (std::fabs(d) < 1e-9 * std::max(1.0, std::fabs(m[0] * m[4] * m[8]))) return false;
        auto column = [&](const std::array<double, 3>& r, int c) {
            std::array<double, 9> a = m;
            for (int i = 0; i < 3; ++i) a[static_cast<std::size_t>(i * 3 + c)] = r[static_cast<std::size_t>(i)];
            return det(a) / d;
        };
        map = {column(rx, 0), column(rx, 1), column(rx, 2), column(ry, 0), column(ry, 1), column(ry, 2)};
        return true;
    }
};

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// One affine map of all the kanji's source points onto the glyph's centre line, by
// iterated closest points both ways (source → centre and centre → source, so that neither
// side can shrink onto a part of the other), the far pairs left out at every round.
AffineMap fitAffine(const std::vector<Polyline>& sourceStrokes, const std::vector<int>& centre, double& residual) {
    Polyline source;
    for (const Polyline& s : sourceStrokes)
        for (const Point2& p : evenlySpaced(s, 1.0)) source.push_back(p);
    AffineMap map;
    residual = 0;
    if (source.size() < 3 || centre.size() < 3) return map;

    // Start from the two boxes matched axis by axis.
    double sx0 = 1e9, sx1 = -1e9, sy0 = 1e9, sy1 = -1e9, gx0 = 1e9, gx1 = -1e9, gy0 = 1e9, gy1 = -1e9;
    for (const Point2& p : source) sx0 = std::min(sx0, p.x), sx1 = std::max(sx1, p.x), sy0 = std::min(sy0, p.y), sy1 = std::max(sy1, p.y);
    for (int c : centre) {
        const double x = c % W, y = c / W;
        gx0 = std::min(gx0, x), gx1 = std::max(gx1, x), gy0 = std::min(gy0, y), gy1 = std::max(gy1, y);
    }
    const double fallback = layout::MODEL_KANJI_CELL / 109.0;
    map.a = sx1 - sx0 > 5 ? (gx1 - gx0) / (sx1 - sx0) : fallback;
    map.e = sy1 - sy0 > 5 ? (gy1 - gy0) / (sy1 - sy0) : fallback;
    map.c = gx0 - map.a * sx0;
    map.f = gy0 - map.e * sy0;

    const std::vector<int> nearest = nearestCentre(centre);
    auto centrePoint = [&](int i) { return Point2{static_cast<double>(centre[static_cast<std::size_t>(i)] % W), static_cast<double>(centre[static_cast<std::size_t>(i)] / W)}; };
    constexpr int ROUNDS = 30;
    constexpr double CELL = 16;  // px, buckets of mapped source points for the way back
    for (int round = 0; round < ROUNDS; ++round) {
        struct Pair {
            Point2 source, target;
            double distance;
        };
        std::vector<Pair> pairs;
        std::vector<Point2> mapped(source.size());
        for (std::size_t i = 0; i < source.size(); ++i) {
            mapped[i] = map.apply(source[i]);
            const Point2 t = centrePoint(nearest[static_cast<std::size_t>(boxPixel(mapped[i]))]);
            pairs.push_back({source[i], t, norm(minus(mapped[i], t))});
        }
        // The way back: each centre pixel to the nearest mapped source point within a cell.
        const int cols = W / static_cast<int>(CELL) + 1, rows = H / static_cast<int>(CELL) + 1;
        std::vector<std::vector<std::size_t>> buckets(static_cast<std::size_t>(cols * rows));
        for (std::size_t i = 0; i < mapped.size(); ++i) {
            const int bx = static_cast<int>(mapped[i].x / CELL), by = static_cast<int>(mapped[i].y / CELL);
            if (bx >= 0 && by >= 0 && bx < cols && by < rows) buckets[static_cast<std::size_t>(by * cols + bx)].push_back(i);
        }
        for (std::size_t c = 0; c < centre.size(); c += 2) {
            const Point2 t = centrePoint(static_cast<int>(c));
            const int bx = static_cast<int>(t.x / CELL), by = static_cast<int>(t.y / CELL);
            double best = CELL;
            std::size_t which = source.size();
            for (int y = std::max(0, by - 1); y <= std::min(rows - 1, by + 1); ++y)
                for (int x = std::max(0, bx - 1); x <= std::min(cols - 1, bx + 1); ++x)
                    for (std::size_t i : buckets[static_cast<std::size_t>(y * cols + x)])
                        if (double d = norm(minus(mapped[i], t)); d < best) best = d, which = i;
            if (which < source.size()) pairs.push_back({source[which], t, best});
        }
        std::vector<double> distances;
        for (const Pair& p : pairs) distances.push_back(p.distance);
        const double keep = std::clamp(2.5 * median(distances), 3.0, 30.0);
        Normal normal;
        for (const Pair& p : pairs)
            if (p.distance <= keep) normal.add(p.source, p.target);
        AffineMap next;
        if (!normal.solve(next)) break;
        const double moved = std::max(norm(minus(next.apply({0, 0}), map.apply({0, 0}))),
                                      norm(minus(next.apply({109, 109}), map.apply({109, 109}))));
        map = next;
        if (moved < 0.05) break;
    }
    std::vector<double> distances;
    for (const Point2& p : source) {
        const Point2 m = map.apply(p);
        distances.push_back(norm(minus(m, centrePoint(nearest[static_cast<std::size_t>(boxPixel(m))]))));
    }
    residual = median(distances);
    return map;
}

// x' = a·x − b·y + tx, y' = b·x + a·y + ty: a turn, a scale and a shift.
struct Similarity {
    double a = 1, b = 0, tx = 0, ty = 0;
    Point2 apply(Point2 p) const { return {a * p.x - b * p.y + tx, b * p.x + a * p.y + ty}; }
    double scale() const { return std::hypot(a, b); }
    double turn() const { return std::atan2(b, a); }
};

// The least-squares similarity taking each source point onto its target.
bool solveSimilarity(const std::vector<std::pair<Point2, Point2>>& pairs, Similarity& out) {
    if (pairs.size() < 2) return false;
    Point2 ms{0, 0}, mt{0, 0};
    for (const auto& [p, q] : pairs) ms.x += p.x, ms.y += p.y, mt.x += q.x, mt.y += q.y;
    const double n = static_cast<double>(pairs.size());
    ms = {ms.x / n, ms.y / n}, mt = {mt.x / n, mt.y / n};
    double dot = 0, cross = 0, spread = 0;
    for (const auto& [p, q] : pairs) {
        const Point2 u = minus(p, ms), v = minus(q, mt);
        dot += u.x * v.x + u.y * v.y;
        cross += u.x * v.y - u.y * v.x;
        spread += u.x * u.x + u.y * u.y;
    }
    if (spread < 1e-6) return false;
    out.a = dot / spread;
    out.b = cross / spread;
    out.tx = mt.x - (out.a * ms.x - out.b * ms.y);
    out.ty = mt.y - (out.b * ms.x + out.a * ms.y);
    return true;
}

// The nearest stroke course of every box pixel within `reach` of it (−1 beyond), the
// course point it was reached from and the course's direction there: breadth first from the
// courses' pixels.
struct NearestStroke {
    std::vector<int> owner;
    std::vector<Point2> seed;
    std::vector<Point2> direction;
};
NearestStroke nearestStroke(const std::vector<Polyline>& mappedStrokes, double reach) {
    const std::size_t pixels = static_cast<std::size_t>(W) * H;
    NearestStroke n{std::vector<int>(pixels, -1), std::vector<Point2>(pixels), std::vector<Point2>(pixels)};
    std::vector<int>& owner = n.owner;
    std::vector<Point2>& seed = n.seed;
    std::deque<int> queue;
    for (std::size_t s = 0; s < mappedStrokes.size(); ++s)
        for (std::size_t i = 0; i < mappedStrokes[s].size(); ++i) {
            const Point2& p = mappedStrokes[s][i];
            const int x = static_cast<int>(std::lround(p.x)), y = static_cast<int>(std::lround(p.y));
            if (!inBox(x, y)) continue;
            const std::size_t at = static_cast<std::size_t>(y) * W + x;
            if (owner[at] >= 0) continue;
            owner[at] = static_cast<int>(s);
            seed[at] = p;
            const Point2 along = minus(mappedStrokes[s][std::min(i + 1, mappedStrokes[s].size() - 1)], mappedStrokes[s][i > 0 ? i - 1 : 0]);
            const double l = norm(along);
            n.direction[at] = l > 1e-9 ? Point2{along.x / l, along.y / l} : Point2{0, 0};
            queue.push_back(y * W + x);
        }
    // A pixel past the reach still takes its nearest course, but the spread stops there.
    spreadFromSeeds(queue, [&](int to, int from) {
        const std::size_t at = static_cast<std::size_t>(to);
        if (owner[at] >= 0) return false;
        owner[at] = owner[static_cast<std::size_t>(from)];
        seed[at] = seed[static_cast<std::size_t>(from)];
        n.direction[at] = n.direction[static_cast<std::size_t>(from)];
        const Point2 pixel{static_cast<double>(to % W), static_cast<double>(to / W)};
        return norm(minus(pixel, seed[at])) <= reach;
    });
    return n;
}

// Each stroke on its own: the glyph's centre pixels go to the stroke whose mapped course runs
// nearest (within OWN_REACH), and a similarity per stroke brings the stroke's mapped course
// onto its own pixels, both ways, as the kanji's map did for the whole. A typeface sets a dot
// a little aside or draws a sweep longer than KanjiVG; the stroke follows. A refinement that
// turns, scales or shifts the stroke more than a typeface would is not taken.
std::vector<Similarity> refineStrokes(const std::vector<Polyline>& mappedStrokes, const std::vector<int>& centre) {
    constexpr double OWN_REACH = 60.0, MAX_SHIFT = 40.0, MAX_TURN = 0.35, MIN_SCALE = 0.6, MAX_SCALE = 2.0;
    constexpr int ROUNDS = 20;
    std::vector<Similarity> out(mappedStrokes.size());
    const NearestStroke nearest = nearestStroke(mappedStrokes, OWN_REACH);
    const std::vector<int>& owner = nearest.owner;
    const std::vector<Point2>& seed = nearest.seed;
    std::vector<Polyline> own(mappedStrokes.size());
    for (std::size_t i = 0; i < centre.size(); i += 2) {
        const int o = owner[static_cast<std::size_t>(centre[i])];
        const Point2 c{static_cast<double>(centre[i] % W), static_cast<double>(centre[i] / W)};
        if (o >= 0 && norm(minus(c, seed[static_cast<std::size_t>(centre[i])])) <= OWN_REACH)
            own[static_cast<std::size_t>(o)].push_back(c);
    }
    for (std::size_t s = 0; s < mappedStrokes.size(); ++s) {
        Polyline course;
        for (std::size_t i = 0; i < mappedStrokes[s].size(); i += 2) course.push_back(mappedStrokes[s][i]);
        if (course.size() < 2 || own[s].size() < 4) continue;
        Similarity map;
        bool fitted = false;
        for (int round = 0; round < ROUNDS; ++round) {
            std::vector<std::pair<Point2, Point2>> pairs;
            std::vector<double> distances;
            auto nearestOf = [](Point2 p, const Polyline& among) {
                std::size_t best = 0;
                double bestSquared = 1e18;
                for (std::size_t i = 0; i < among.size(); ++i)
                    if (double d = squared(minus(p, among[i])); d < bestSquared) bestSquared = d, best = i;
                return std::pair{best, std::sqrt(bestSquared)};
            };
            for (const Point2& p : course) {
                const auto [i, d] = nearestOf(map.apply(p), own[s]);
                pairs.push_back({p, own[s][i]});
                distances.push_back(d);
            }
            Polyline moved;
            for (const Point2& p : course) moved.push_back(map.apply(p));
            for (const Point2& c : own[s]) {
                const auto [i, d] = nearestOf(c, moved);
                pairs.push_back({course[i], c});
                distances.push_back(d);
            }
            const double keep = std::clamp(2.5 * median(distances), 3.0, 30.0);
            std::vector<std::pair<Point2, Point2>> kept;
            for (std::size_t i = 0; i < pairs.size(); ++i)
                if (distances[i] <= keep) kept.push_back(pairs[i]);
            Similarity next;
            if (!solveSimilarity(kept, next)) break;
            const double change = std::max(norm(minus(next.apply(course.front()), map.apply(course.front()))),
                                           norm(minus(next.apply(course.back()), map.apply(course.back()))));
            map = next;
            fitted = true;
            if (change < 0.05) break;
        }
        if (!fitted) continue;
        Point2 centroid{0, 0};
        for (const Point2& p : course) centroid.x += p.x / static_cast<double>(course.size()), centroid.y += p.y / static_cast<double>(course.size());
        const bool plausible = map.scale() >= MIN_SCALE && map.scale() <= MAX_SCALE && std::fabs(map.turn()) <= MAX_TURN &&
                               norm(minus(map.apply(centroid), centroid)) <= MAX_SHIFT;
        if (plausible) out[s] = map;
    }
    return out;
}

Polyline dataStroke(const KanjiStrokes& loaded, int s) {
    Polyline line;
    for (int j = 1; j < POINT_SLOTS; ++j) {
        const StrokePoint& p = loaded.point(s, j);
        if (p.x == END_OF_STROKE || p.x == END_OF_KANJI) break;
        line.push_back({p.x, p.y});
    }
    return line;
}

// The course's direction at point i of an evenly spaced line, over a few points either side.
Point2 directionAt(const Polyline& line, std::size_t i) {
    constexpr std::size_t SPAN = 3;
    const std::size_t from = i > SPAN ? i - SPAN : 0, to = std::min(line.size() - 1, i + SPAN);
    const Point2 d = minus(line[to], line[from]);
    const double l = norm(d);
    return l > 1e-9 ? Point2{d.x / l, d.y / l} : Point2{0, 0};
}

// KanjiVG's end carried on along the glyph's centre line: a typeface draws a sweep or a
// hook's tail longer or shorter than KanjiVG, and one map of the stroke puts its end part
// way along. From the end of the stroke's mapped course (`course`, every px), where it
// lies on the centre line, the walk steps to the centre pixel ahead that gets
// farthest along the course's heading there, within a cone of it, and stops where the line
// ends or turns away (a junction's other branch). It is this judge's own walk over its own
// centre line, so a fault of the fitting's tip search is not repeated here. On pixels nearer
// another stroke's mapped course than its own (`owners`, stroke `own`) it goes only across
// that course: where two strokes meet, the other's centre line often runs on in about the
// same heading.
std::optional<Point2> carriedAlongCentre(const std::vector<unsigned char>& isCentre, const NearestStroke& owners,
                                         int own, const Polyline& course, int snapWithin) {
    constexpr int STEP = 3;           // px: the centre line may break by this much
    constexpr double CONE = 0.6;      // cos of the widest step off the current heading (53°)
    constexpr double TURN = 0.5;      // cos of the widest turn from the course's heading (60°)
    constexpr double REACH = 80.0;    // px of walk at most
    constexpr double HEADING_ARC = 6.0;   // px of course that give its heading (a hook is short)
    constexpr double ALONG_OTHER = 0.8;   // |cos| of a walk that runs along another course (37°)
    if (course.empty()) return std::nullopt;
    const int SNAP = snapWithin;
    auto centreAt = [&](int x, int y) {
        if (!inBox(x, y)) return false;
        const std::size_t at = static_cast<std::size_t>(y) * W + x;
        return isCentre[at] && (owners.owner[at] == own || owners.owner[at] < 0);
    };
    // Ink nearer another stroke's course is taken only across that course, never along it:
    // a long hook runs out past the stroke's own reach, another stroke's line runs on.
    auto walkableAt = [&](int x, int y, Point2 heading) {
        if (!inBox(x, y)) return false;
        const std::size_t at = static_cast<std::size_t>(y) * W + x;
        if (!isCentre[at]) return false;
        if (owners.owner[at] == own || owners.owner[at] < 0) return true;
        const Point2 d = owners.direction[at];
        return std::fabs(d.x * heading.x + d.y * heading.y) < ALONG_OTHER;
    };
    // The centre pixel nearest to p within SNAP, if any.
    auto snap = [&](Point2 p, int& qx, int& qy) {
        const int px = static_cast<int>(std::lround(p.x)), py = static_cast<int>(std::lround(p.y));
        double best = SNAP + 0.5;
        qx = -1;
        for (int dy = -SNAP; dy <= SNAP; ++dy)
            for (int dx = -SNAP; dx <= SNAP; ++dx)
                if (centreAt(px + dx, py + dy) && std::hypot(dx, dy) < best) best = std::hypot(dx, dy), qx = px + dx, qy = py + dy;
        return qx >= 0;
    };
    int qx = -1, qy = -1;
    const std::size_t last = course.size();
    if (!snap(course.back(), qx, qy)) return std::nullopt;
    std::size_t from = last - 1;
    while (from > 0 && norm(minus(course[last - 1], course[from])) < HEADING_ARC) --from;
    const Point2 heading = minus(course[last - 1], course[from]);
    const double h = norm(heading);
    if (h < 1e-9) return std::nullopt;
    const Point2 start{heading.x / h, heading.y / h};
    Point2 dir = start, here{static_cast<double>(qx), static_cast<double>(qy)};
    for (double walked = 0; walked < REACH;) {
        int nx = -1, ny = -1;
        double ahead = 0.5;
        for (int dy = -STEP; dy <= STEP; ++dy)
            for (int dx = -STEP; dx <= STEP; ++dx) {
                if (!walkableAt(qx + dx, qy + dy, dir)) continue;
                const double l = std::hypot(dx, dy);
                const double along = dx * dir.x + dy * dir.y;
                if (l < 1 || along < CONE * l || along <= ahead) continue;
                ahead = along, nx = qx + dx, ny = qy + dy;
            }
        if (nx < 0) break;
        const Point2 step{static_cast<double>(nx - qx), static_cast<double>(ny - qy)};
        const double l = norm(step);
        Point2 next{0.7 * dir.x + 0.3 * step.x / l, 0.7 * dir.y + 0.3 * step.y / l};
        const double nl = norm(next);
        next = {next.x / nl, next.y / nl};
        if (next.x * start.x + next.y * start.y < TURN) break;
        dir = next, qx = nx, qy = ny, walked += l;
        here = {static_cast<double>(qx), static_cast<double>(qy)};
    }
    return here;
}

// A course whose end lies off the ink: the typeface sets the hook or tail elsewhere than
// one map of the stroke puts it (力's hook higher, 子's to the left). The course's last
// stretch alone is shifted onto the stroke's own centre pixels, by iterated closest points
// with the far pairs left out, and the course ends there. Walking on from where the course
// last lay on the centre line would run down the stroke's body instead, past the hook.
Polyline withEndOnCentre(const std::vector<int>& centre, const NearestStroke& owners, int own, const Polyline& course) {
    constexpr double TAIL = 50.0;       // px of course at its end that are shifted
    constexpr double REACH = 45.0;      // px: a centre pixel this near the tail may pair with it
    constexpr double MAX_SHIFT = 45.0;  // px: a typeface sets a tail no farther off than this
    constexpr int ROUNDS = 8;
    if (course.size() < 2) return course;
    std::size_t from = course.size() - 1;
    while (from > 0 && norm(minus(course.back(), course[from])) < TAIL) --from;
    const Polyline tail(course.begin() + static_cast<std::ptrdiff_t>(from), course.end());
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    for (const Point2& p : tail) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    Polyline own_pixels;
    for (int c : centre) {
        const Point2 q{static_cast<double>(c % W), static_cast<double>(c / W)};
        if (owners.owner[static_cast<std::size_t>(c)] == own && q.x >= x0 - REACH && q.x <= x1 + REACH &&
            q.y >= y0 - REACH && q.y <= y1 + REACH)
            own_pixels.push_back(q);
    }
    if (own_pixels.size() < 4) return course;
    Point2 shift{0, 0};
    for (int round = 0; round < ROUNDS; ++round) {
        std::vector<Point2> offsets;
        std::vector<double> distances;
        for (const Point2& p : tail) {
            const Point2 m{p.x + shift.x, p.y + shift.y};
            double best = REACH * REACH;
            Point2 to{0, 0};
            bool found = false;
            for (const Point2& q : own_pixels)
                if (double d = squared(minus(q, m)); d < best) best = d, to = q, found = true;
            if (found) offsets.push_back(minus(to, p)), distances.push_back(std::sqrt(best));
        }
        if (offsets.size() < 4) return course;
        const double keep = std::clamp(2.0 * median(distances), 2.0, REACH);
        Point2 sum{0, 0};
        int n = 0;
        for (std::size_t i = 0; i < offsets.size(); ++i)
            if (distances[i] <= keep) sum.x += offsets[i].x, sum.y += offsets[i].y, ++n;
        if (n == 0) break;
        const Point2 next{sum.x / n, sum.y / n};
        const double moved = norm(minus(next, shift));
        shift = next;
        if (moved < 0.1) break;
    }
    if (norm(shift) > MAX_SHIFT) return course;
    Polyline out(course.begin(), course.begin() + static_cast<std::ptrdiff_t>(from));
    for (const Point2& p : tail) out.push_back({p.x + shift.x, p.y + shift.y});
    return out;
}

} // namespace

bool JudgedStroke::startPasses() const { return startSum < layout::START_TOLERANCE; }
bool JudgedStroke::endPasses() const { return endSum < layout::END_TOLERANCE; }

RunBack openingRunBack(const std::vector<Polyline>& strokes, std::size_t stroke) {
    // Near: within this many px of the other course; against it: more than about 155° apart; the
    // run must begin within the first GRACE px and may lose the other course for GAP px.
    constexpr double NEAR = 4.0, AGAINST = -0.9, GRACE = 4.0, GAP = 2.0;
    RunBack best;
    if (stroke < 1 || stroke > strokes.size()) return best;
    const Polyline own = evenlySpaced(strokes[stroke - 1], 1.0);
    if (own.size() < 2) return best;
    for (std::size_t t = 0; t < strokes.size(); ++t) {
        if (t == stroke - 1) continue;
        const Polyline other = evenlySpaced(strokes[t], 1.0);
        if (other.size() < 2) continue;
        double arc = 0, lastHit = -1;
        for (std::size_t i = 0; i < own.size(); ++i) {
            if (i > 0) arc += norm(minus(own[i], own[i - 1]));
            double closest = NEAR * NEAR;
            std::size_t at = other.size();
            for (std::size_t j = 0; j < other.size(); ++j)
                if (double d = squared(minus(own[i], other[j])); d < closest) closest = d, at = j;
            const Point2 here = directionAt(own, i);
            bool against = false;
            if (at < other.size()) {
                const Point2 there = directionAt(other, at);
                against = here.x * there.x + here.y * there.y < AGAINST;
            }
            if (against) {
                lastHit = arc;
            } else if (lastHit < 0 ? arc > GRACE : arc - lastHit > GAP) {
                break;
            }
        }
        if (lastHit > best.length) best = {lastHit, static_cast<int>(t + 1)};
    }
    return best;
}

KanjiJudgement judgeKanji(const GlyphInk& glyph, const std::vector<Polyline>& sourceStrokes,
                          const KanjiStrokes& loaded) {
    KanjiJudgement judgement;
    const std::vector<int> centre = centrePixels(glyph);
    judgement.map = fitAffine(sourceStrokes, centre, judgement.fitResidual);
    std::vector<Polyline> mapped;
    for (const Polyline& stroke : sourceStrokes) {
        Polyline line;
        for (const Point2& p : evenlySpaced(stroke, 1.0)) line.push_back(judgement.map.apply(p));
        mapped.push_back(line);
    }
    const std::vector<Similarity> refined = refineStrokes(mapped, centre);
    std::vector<unsigned char> isCentre(static_cast<std::size_t>(W) * H, 0);
    for (int c : centre) isCentre[static_cast<std::size_t>(c)] = 1;
    std::vector<Polyline> placed(mapped.size());
    for (std::size_t s = 0; s < mapped.size(); ++s)
        for (const Point2& p : mapped[s]) placed[s].push_back(refined[s].apply(p));
    const NearestStroke owners = nearestStroke(placed, 60.0);
    std::vector<Polyline> data;
    for (int s = 1; s <= loaded.strokeCount; ++s) data.push_back(dataStroke(loaded, s));
    const std::size_t count = std::min(data.size(), sourceStrokes.size());
    for (std::size_t s = 0; s < count; ++s) {
        JudgedStroke j;
        if (!sourceStrokes[s].empty() && !data[s].empty()) {
            j.press = refined[s].apply(judgement.map.apply(sourceStrokes[s].front()));
            const int own = static_cast<int>(s);
            // An end on the centre line is carried on along it; one off it is first brought
            // onto the stroke's own pixels with its last stretch, and then carried.
            // px from the centre line: a shifted end may still lie about half an ink width aside
            constexpr int ON_CENTRE = 6, NEAR_SHIFTED = 20;
            std::optional<Point2> release = carriedAlongCentre(isCentre, owners, own, placed[s], ON_CENTRE);
            if (!release)
                release = carriedAlongCentre(isCentre, owners, own, withEndOnCentre(centre, owners, own, placed[s]),
                                             NEAR_SHIFTED);
            j.release = release.value_or(placed[s].back());
            j.startSum = sumDistance(j.press, data[s].front());
            j.endSum = sumDistance(j.release, data[s].back());
        }
        const RunBack run = openingRunBack(data, s + 1);
        j.runBack = run.length;
        j.runBackAlong = run.along;
        judgement.strokes.push_back(j);
    }
    return judgement;
}

std::vector<KanjiJudgement> judgeKanjiList(const std::vector<std::string>& kanjiUtf8,
                                           const std::vector<std::vector<Polyline>>& sourceStrokes,
                                           const std::vector<KanjiStrokes>& loaded, int threads) {
    if (sourceStrokes.size() != kanjiUtf8.size() || loaded.size() != kanjiUtf8.size())
        throw std::invalid_argument("judgeKanjiList: the lists differ in length");
    std::vector<KanjiJudgement> out(kanjiUtf8.size());
    forEachModelGlyph(
        kanjiUtf8, threads,
        [&](std::size_t i, const GlyphInk& glyph) { out[i] = judgeKanji(glyph, sourceStrokes[i], loaded[i]); },
        [](std::size_t, const std::exception& problem) { throw std::runtime_error(problem.what()); });
    return out;
}

} // namespace mojitan::curriculum
