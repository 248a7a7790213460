#include "tools/curriculum/fitting/stroke_tips.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "tools/curriculum/fitting/pixel_geometry.h"

namespace mojitan::curriculum {

namespace {

constexpr double DIRECTION_ARC = 12.0;  // px of course that give a stroke end its direction
constexpr double OVERSHOOT = 40.0;      // a mapped end this far past the glyph's ink is walked back
constexpr double STRAY_RUN = 12.0;      // ink this short at the end, after a gap: another stroke's
constexpr double LEAST_GAP = 2.0;       // px clear of all ink that part two strokes
constexpr int BESIDE = 3;               // px: a course this near ink runs beside its stroke
constexpr double NEAREST_INK = 40.0;    // a course that misses the ink: the nearest ink this close
constexpr double ON_INK = 0.5;          // depth into the ink that counts as on it
constexpr double TURN_COST = 0.6;       // depth a step gives up per radian it turns
// px from the mapped course to the stroke's middle. Not widened with the ink: farther out the
// deepest ink is as often a joining stroke's, and the tip search would follow that stroke.
constexpr int RIDGE_REACH = 5;
constexpr double HOOK_BODY = 25.0;      // px back from a hooked course's end: its body
constexpr double SIDE_HOOK_CONE = 1.2;  // rad either side of the hook's side, where the glyph's tip may lie
constexpr double STRAIGHT_BACK = -0.9;   // a hook turns back part way, never straight back up its stroke
constexpr size_t EARLY_STOP = 15;      // steps: a walk that stops this soon may have run off an edge
constexpr double CLEARLY_FARTHER = 8.0;  // px farther out that make a walk aside the stroke's
constexpr double STRAIGHT_CONE = 1.0;    // rad: a stroke's tip lies about straight on
constexpr double STRAIGHT_TURN = 0.6;    // rad: a way out to a tip that turns more is a corner into another stroke
constexpr double CROSSING = 30.0;        // px of skeleton over a crossing stroke, at most
constexpr double OWN_END = 20.0;        // px of course at its end, where a walk sets out
constexpr double BESIDE_COURSE = 8.0;   // px: a walk this near the course runs along it
constexpr size_t SET_OUT = 3;           // steps of a walk still among the strokes it leaves
constexpr float ON_OTHER_COURSE = 4.0f; // px: a walk this near another's course is on it
constexpr double OWN_TIP_HALF_WIDTHS = 3.0;  // ink half-widths: a stroke's own tip past another, at most

// The half-width of ink (px) the limits about ink width were set for: the model kanji at
// weight 600, about 2.5 px less either side than the 13 its strokes measure at 700 (the
// emboldening by em / 72). A glyph with heavier strokes has those limits widened in proportion.
constexpr double SET_FOR_HALF_WIDTH = 10.5;

// A limit about ink width, in px, for this glyph's strokes.
int inkWidthLimit(const GlyphField& field, double px) {
    const double scale = field.strokeHalfWidth > 0 ? field.strokeHalfWidth / SET_FOR_HALF_WIDTH : 1.0;
    return static_cast<int>(std::lround(px * std::max(1.0, scale)));
}

} // namespace

bool CourseOwners::alongOther(Point2 p, Point2 direction, int own) const {
    const int x = toPixel(p.x) - left, y = toPixel(p.y) - top;
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    const size_t i = static_cast<size_t>(y) * width + x;
    return stroke[i] >= 0 && stroke[i] != own && std::fabs(dot(tangent[i], unit(direction))) > 0.85;
}

bool CourseOwners::onOther(Point2 p, int own, double within) const {
    const int x = toPixel(p.x) - left, y = toPixel(p.y) - top;
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    const size_t i = static_cast<size_t>(y) * width + x;
    return stroke[i] >= 0 && stroke[i] != own && distance[i] < within;
}

bool CourseOwners::fittedOther(Point2 p, int own) const {
    const int x = toPixel(p.x) - left, y = toPixel(p.y) - top;
    if (fitted.empty() || x < 0 || y < 0 || x >= width || y >= height) return false;
    return (fitted[static_cast<size_t>(y) * width + x] & ~(own >= 0 ? 1u << own : 0u)) != 0;
}

CourseOwners courseOwners(const GlyphField& field, const std::vector<Polyline>& mapped,
                          std::vector<std::uint32_t> fitted) {
    CourseOwners o;
    o.fitted = std::move(fitted);
    o.left = field.left, o.top = field.top, o.width = field.width, o.height = field.height;
    const size_t n = static_cast<size_t>(o.width) * o.height;
    o.stroke.assign(n, -1);
    o.tangent.assign(n, Point2{});
    o.distance.assign(n, 1e9f);
    const int r = static_cast<int>(CourseOwners::REACH);
    for (size_t s = 0; s < mapped.size(); ++s) {
        const Polyline dense = resampled(mapped[s], 1.0);
        for (size_t i = 0; i < dense.size(); ++i) {
            const size_t a = i >= 3 ? i - 3 : 0, b = std::min(dense.size() - 1, i + 3);
            const Point2 t = unit(dense[b] - dense[a]);
            const int cx = toPixel(dense[i].x), cy = toPixel(dense[i].y);
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx) {
                    const int x = cx + dx - o.left, y = cy + dy - o.top;
                    if (x < 0 || y < 0 || x >= o.width || y >= o.height) continue;
                    const double ex = cx + dx - dense[i].x, ey = cy + dy - dense[i].y;
                    const double ee = ex * ex + ey * ey;
                    if (ee > CourseOwners::REACH * CourseOwners::REACH) continue;
                    const size_t k = static_cast<size_t>(y) * o.width + x;
                    // Clearly no nearer than the course already found there: no root to take.
                    if (ee > (o.distance[k] + 0.01) * (o.distance[k] + 0.01)) continue;
                    const float d = static_cast<float>(std::sqrt(ee));
                    if (d < o.distance[k]) o.distance[k] = d, o.stroke[k] = static_cast<int>(s), o.tangent[k] = t;
                }
        }
    }
    return o;
}

std::vector<Point2> walkToTip(const GlyphField& field, Point2 from, Point2 direction, double reach,
                              const CourseOwners* owners, int own, bool offOthers) {
    const double TURN_LIMIT = std::cos(0.9);
    const Point2 heading = unit(direction);
    Point2 dir = heading, p = from;
    std::vector<Point2> walk{from};
    // offOthers: a walk that has left the other strokes' fitted courses does not come onto one
    // again; its own stroke's ink ends where it meets another stroke's.
    bool clear = !(owners && owners->fittedOther(from, own));
    for (double walked = 0; walked < reach; walked += 1.0) {
        // Straight on unless a turn finds clearly deeper ink: near a square end every step
        // aside is a little deeper and the walk would veer into a corner.
        Point2 bestQ = p + dir;
        const double straight = field.insideAt(bestQ.x, bestQ.y);
        double bestD = straight, bestScore = straight;
        for (double angle : {-0.8, -0.6, -0.4, -0.2, 0.2, 0.4, 0.6, 0.8}) {
            const double c = std::cos(angle), sn = std::sin(angle);
            const Point2 r = p + Point2{dir.x * c - dir.y * sn, dir.x * sn + dir.y * c};
            const double d = field.insideAt(r.x, r.y);
            const double score = d - TURN_COST * std::fabs(angle);
            if (score > bestScore + 0.2 || (straight < ON_INK && d > bestD + 0.2)) bestD = d, bestScore = score, bestQ = r;
        }
        if (bestD < ON_INK) break;
        dir = unit(0.6 * dir + 0.4 * unit(bestQ - p));
        if (dot(dir, heading) < TURN_LIMIT) break;
        if (owners && owners->alongOther(bestQ, dir, own)) break;
        if (offOthers && owners && owners->fittedOther(bestQ, own)) {
            if (clear) break;
        } else {
            clear = true;
        }
        p = bestQ;
        walk.push_back(p);
    }
    return walk;
}

namespace {

// A path over skeleton pixels, which step in stairs, smoothed by a running mean over
// `half` pixels either side.
std::vector<Point2> runningMean(const std::vector<Point2>& path, size_t half) {
    std::vector<Point2> smooth;
    for (size_t i = 0; i < path.size(); ++i) {
        const size_t a = i >= half ? i - half : 0, b = std::min(path.size() - 1, i + half);
        Point2 sum{0, 0};
        for (size_t k = a; k <= b; ++k) sum = sum + path[k];
        smooth.push_back((1.0 / static_cast<double>(b - a + 1)) * sum);
    }
    return smooth;
}

// Whether the course ends in a hook: its last stretch turns sharply from the course before
// the hook (a chord well back from the end, so a long hook does not hide its turn).
bool endsInHook(const Polyline& dense, Point2& before) {
    constexpr double LAST = 12.0, NEAR = 30.0, FAR = 70.0, TURN = 1.0;
    double walked = 0;
    size_t a = dense.size() - 1, b = dense.size() - 1, c = 0;
    for (size_t i = dense.size() - 1; i > 0; --i) {
        walked += length(dense[i] - dense[i - 1]);
        if (walked <= LAST) a = i - 1;
        if (walked <= NEAR) b = i - 1;
        if (walked <= FAR) c = i - 1;
    }
    if (a == dense.size() - 1 || c >= b) return false;
    const Point2 last = unit(dense.back() - dense[a]);
    before = unit(dense[b] - dense[c]);
    return std::acos(std::clamp(dot(last, before), -1.0, 1.0)) > TURN;
}

// The glyph's own hook from `from`: over its skeleton, on no other stroke's course, the pixel
// reached farthest along `direction` (and within about 60° of it), with the path there.
std::vector<Point2> hookOnSkeleton(const GlyphField& field, Point2 from, Point2 direction, Point2 before,
                                   const Polyline& body, const CourseOwners* owners, int own,
                                   double crossFirst = 0.0, double cone = 0.95) {
    constexpr double REACH = 90.0, LEAST = 10.0, ON_OTHER = 4.0;
    const double OFF_BODY = inkWidthLimit(field, 12.0);
    // px from `from` to the skeleton nearby. From a stroke's edge, across its own ink, at most
    // FAR_START: kept at its value for the lighter ink, as farther the skeleton found is as
    // often a neighbour's that touches the stroke's tip (残's ノ under its bar).
    const int START_REACH = inkWidthLimit(field, 8.0);
    constexpr int FAR_START = 14;
    if (field.skeleton.empty()) return {};
    const int w = field.width;
    int start = -1;
    double best = START_REACH;
    for (int dy = -START_REACH; dy <= START_REACH; ++dy)
        for (int dx = -START_REACH; dx <= START_REACH; ++dx) {
            const int x = toPixel(from.x) + dx, y = toPixel(from.y) + dy;
            if (!field.contains(x, y) || !field.skeleton[field.index(x, y)]) continue;
            const double d = std::hypot(x - from.x, y - from.y);
            if (d < best) best = d, start = static_cast<int>(field.index(x, y));
        }
    // From the edge of a wide stroke its skeleton lies farther: across the stroke's own ink.
    if (start < 0) {
        double nearest = FAR_START + 0.5;
        for (int dy = -FAR_START; dy <= FAR_START; ++dy)
            for (int dx = -FAR_START; dx <= FAR_START; ++dx) {
                const int x = toPixel(from.x) + dx, y = toPixel(from.y) + dy;
                if (!field.contains(x, y) || !field.skeleton[field.index(x, y)]) continue;
                const double d = std::hypot(x - from.x, y - from.y);
                bool overInk = d < nearest;
                for (double t = 0.2; t < 1 && overInk; t += 0.2)
                    overInk = field.insideAt(from.x + t * (x - from.x), from.y + t * (y - from.y)) > 0;
                if (overInk) nearest = d, start = static_cast<int>(field.index(x, y));
            }
    }
    if (start < 0) return {};
    auto pointOf = [&](int i) { return Point2{double(field.left + i % w), double(field.top + i / w)}; };
    std::vector<int> order{start}, parent{-1};
    std::vector<double> dist{0.0};
    std::unordered_map<int, size_t> seen{{start, 0}};
    for (size_t head = 0; head < order.size(); ++head) {
        const int i = order[head];
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                if (!dx && !dy) continue;
                const int x = i % w + dx, y = i / w + dy;
                if (x < 0 || y < 0 || x >= w || y >= field.height) continue;
                const int j = y * w + x;
                if (!field.skeleton[static_cast<size_t>(j)] || seen.count(j)) continue;
                const double nd = dist[head] + ((dx && dy) ? std::sqrt(2.0) : 1.0);
                if (nd > REACH) continue;
                const Point2 q = pointOf(j);
                if (owners && nd > crossFirst && owners->onOther(q, own, ON_OTHER)) continue;
                seen[j] = order.size();
                order.push_back(j);
                parent.push_back(static_cast<int>(head));
                dist.push_back(nd);
            }
    }
    const Point2 d = unit(direction);
    size_t tip = 0;
    double farthest = LEAST;
    // Back along the stroke's own course is no hook.
    auto offBody = [&](Point2 q) {
        for (size_t i = 0; i < body.size(); i += 2)
            if (length(body[i] - q) < OFF_BODY) return false;
        return true;
    };
    for (size_t k = 0; k < order.size(); ++k) {
        const Point2 v = pointOf(order[k]) - from;
        const double along = dot(v, d);
        if (along > farthest && along >= std::cos(cone) * length(v) && dot(unit(v), before) > STRAIGHT_BACK &&
            offBody(pointOf(order[k])))
            farthest = along, tip = k;
    }
    if (tip == 0) return {};
    std::vector<Point2> path;
    for (int k = static_cast<int>(tip); k >= 0; k = parent[static_cast<size_t>(k)]) path.push_back(pointOf(order[static_cast<size_t>(k)]));
    std::reverse(path.begin(), path.end());
    return runningMean(path, 3);
}

// The glyph's stroke may go on past where a walk stopped: a serif that bends the start, a
// tail that thins out. Its skeleton, followed from the walk's tip to the end of its line
// without passing a junction (there other strokes join), on no other stroke's course and
// never back towards the stroke, gives the rest of the way; empty when the tip is the end.
std::vector<Point2> onToSkeletonEnd(const GlyphField& field, Point2 from, Point2 outward, const CourseOwners* owners,
                                    int own) {
    // px from the walk's tip to its skeleton, over ink. Kept at its value for the lighter ink:
    // a wider reach finds the skeleton of a stroke the tip only touches.
    constexpr int NEAR = 9;
    constexpr double REACH = 90.0;       // px of skeleton at most
    constexpr double GAIN = 4.0;         // px farther out, at least
    constexpr double CONE = 1.05;        // rad: the skeleton's end lies about straight on (60°)
    constexpr double BEHIND = -2.0;      // px: the way never goes back past the tip
    if (field.skeleton.empty()) return {};
    const int w = field.width;
    auto on = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < field.height && field.skeleton[static_cast<size_t>(y) * w + x]; };
    // The branches meeting at a pixel: runs of skeleton round its eight neighbours (a
    // staircase's corner pixels are one run, not a junction). 1 at an end, 2 on a line.
    auto branches = [&](int x, int y) {
        static constexpr int RX[8] = {0, 1, 1, 1, 0, -1, -1, -1}, RY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
        int runs = 0;
        for (int k = 0; k < 8; ++k)
            runs += !on(x + RX[(k + 7) % 8], y + RY[(k + 7) % 8]) && on(x + RX[k], y + RY[k]);
        return runs;
    };
    int sx = -1, sy = -1;
    double best = NEAR + 0.5;
    for (int dy = -NEAR; dy <= NEAR; ++dy)
        for (int dx = -NEAR; dx <= NEAR; ++dx) {
            const int x = toPixel(from.x) + dx - field.left, y = toPixel(from.y) + dy - field.top;
            const double d = std::hypot(x + field.left - from.x, y + field.top - from.y);
            if (!on(x, y) || d >= best) continue;
            bool overInk = true;
            for (double t = 0.25; t < 1 && overInk; t += 0.25)
                overInk = field.insideAt(from.x + t * (x + field.left - from.x), from.y + t * (y + field.top - from.y)) > 0;
            if (overInk) best = d, sx = x, sy = y;
        }
    if (sx < 0 || branches(sx, sy) > 2) return {};
    const Point2 heading = unit(outward);
    auto pointOf = [&](int x, int y) { return Point2{double(field.left + x), double(field.top + y)}; };
    auto onOtherCourse = [&](Point2 q) {
        return owners && (owners->onOther(q, own, ON_OTHER_COURSE) || owners->fittedOther(q, own));
    };
    // Each way out of the start pixel along its line.
    for (int dy0 = -1; dy0 <= 1; ++dy0)
        for (int dx0 = -1; dx0 <= 1; ++dx0) {
            if ((!dx0 && !dy0) || !on(sx + dx0, sy + dy0)) continue;
            std::vector<Point2> way{pointOf(sx, sy)};
            std::vector<std::pair<int, int>> visited{{sx, sy}};
            auto seen = [&](int x, int y) {
                for (const auto& [vx, vy] : visited)
                    if (vx == x && vy == y) return true;
                return false;
            };
            int px = sx, py = sy, cx = sx + dx0, cy = sy + dy0;
            double walked = std::hypot(dx0, dy0);
            bool end = false;
            for (;;) {
                const Point2 q = pointOf(cx, cy);
                if (dot(q - way.front(), heading) < BEHIND || onOtherCourse(q) || walked > REACH) break;
                way.push_back(q);
                visited.push_back({cx, cy});
                const int b = branches(cx, cy);
                if (b > 2) break;
                // Onward: a pixel not yet passed and not beside the one before (that is the
                // same step of a staircase).
                int nx = -1, ny = -1;
                for (int pass = 0; pass < 2 && nx < 0; ++pass)
                    for (int dy = -1; dy <= 1 && nx < 0; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) {
                            const int x = cx + dx, y = cy + dy;
                            if ((!dx && !dy) || !on(x, y) || seen(x, y)) continue;
                            if (pass == 0 && std::abs(x - px) <= 1 && std::abs(y - py) <= 1) continue;
                            nx = x, ny = y;
                            break;
                        }
                if (nx < 0) {
                    end = b == 1 || way.size() > 2;
                    break;
                }
                walked += std::hypot(nx - cx, ny - cy);
                px = cx, py = cy, cx = nx, cy = ny;
            }
            if (!end) continue;
            const Point2 v = way.back() - from;
            if (dot(v, heading) < GAIN || dot(unit(v), heading) < std::cos(CONE)) continue;
            std::vector<Point2> smooth = runningMean(way, 2);
            smooth.back() = way.back();
            return smooth;
        }
    return {};
}

// One stroke end as the search for its tip sees it: the course every half pixel, its heading
// out over the last DIRECTION_ARC px, and whose stroke it is.
struct CourseEnd {
    const GlyphField& field;
    const CourseOwners* owners;
    int own;
    Polyline dense;
    Point2 outward;

    bool onInk(size_t i) const { return field.insideAt(dense[i].x, dense[i].y) >= ON_INK; }
    bool nearInk(size_t i) const {
        const int cx = toPixel(dense[i].x), cy = toPixel(dense[i].y);
        for (int dy = -BESIDE; dy <= BESIDE; ++dy)
            for (int dx = -BESIDE; dx <= BESIDE; ++dx)
                if (dx * dx + dy * dy <= BESIDE * BESIDE && field.inkAt(cx + dx, cy + dy)) return true;
        return false;
    }
};

CourseEnd courseEnd(const GlyphField& field, const Polyline& course, const CourseOwners* owners, int own) {
    CourseEnd c{field, owners, own, resampled(course, 0.5), {}};
    size_t k = c.dense.size() - 1;
    double back = 0;
    while (k > 0 && back < DIRECTION_ARC) back += length(c.dense[k] - c.dense[k - 1]), --k;
    c.outward = unit(c.dense.back() - c.dense[k]);
    return c;
}

// The last point of the course on the glyph's stroke: back over an overshoot off the ink,
// and over a stray run of ink beyond a gap (another stroke's: short, or on its fitted course).
// None where the course ends off the ink for longer than an overshoot.
std::optional<size_t> lastPointOnStroke(const CourseEnd& c) {
    const Polyline& dense = c.dense;
    auto onOthersCourse = [&](size_t k) { return c.owners && c.owners->fittedOther(dense[k], c.own); };
    size_t i = dense.size() - 1;
    for (bool lastRun = true;; lastRun = false) {
        double walked = 0;
        while (i > 0 && !c.onInk(i) && walked < OVERSHOOT) walked += length(dense[i] - dense[i - 1]), --i;
        if (!c.onInk(i)) return std::nullopt;
        size_t j = i;
        double run = 0;
        bool acrossOther = lastRun && onOthersCourse(i);
        while (j > 0 && c.onInk(j - 1)) {
            run += length(dense[j] - dense[j - 1]), --j;
            acrossOther = acrossOther || (lastRun && onOthersCourse(j));
        }
        // A gap parts two strokes only where the course lies clear of all ink: a course that
        // runs beside its stroke (the fit a little off) goes on and off the ink without one.
        size_t g = j;
        double gap = 0, clear = 0;
        while (g > 0 && !c.onInk(g - 1) && gap < (acrossOther ? 2 * OVERSHOOT : OVERSHOOT)) {
            gap += length(dense[g] - dense[g - 1]);
            if (!c.nearInk(g - 1)) clear += length(dense[g] - dense[g - 1]);
            --g;
        }
        const bool inkBeforeGap = g > 0 && c.onInk(g - 1) && (clear >= LEAST_GAP || acrossOther);
        // The course's last ink beyond a gap, where another stroke's fitted course runs through
        // it, is that stroke's however long the course lies on it (KanjiVG's 母 slants its ㇄
        // down off the bar onto the ㇆).
        const bool strayRun = run < STRAY_RUN || (acrossOther && run < 3 * c.field.strokeHalfWidth);
        if (!strayRun || j == 0 || !inkBeforeGap) return i;
        i = g - 1;
    }
}

// Where a course that misses the ink at its end meets it: the nearest ink, deepest first
// among equals; else, for a hook the typeface sets elsewhere, which leaves the mapped course
// off the ink for a long way, its last ink however far back. None when it never meets the ink.
std::optional<Point2> inkNearEnd(const CourseEnd& c) {
    double best = 1e18;
    Point2 from;
    const Point2 end = c.dense.back();
    const int r = static_cast<int>(NEAREST_INK);
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            const Point2 q{std::round(end.x) + dx, std::round(end.y) + dy};
            const double d = std::hypot(dx, dy);
            if (d <= NEAREST_INK && d < best && c.field.insideAt(q.x, q.y) >= 1.0) best = d, from = q;
        }
    if (best <= 1e17) return from;
    size_t k = c.dense.size() - 1;
    while (k > 0 && !c.onInk(k)) --k;
    if (!c.onInk(k)) return std::nullopt;
    return c.dense[k];
}

// The walk sets out from the middle of the stroke: from its edge it would leave the ink at
// once where the glyph's stroke turns a little from the mapped direction.
Point2 middleOfStroke(const GlyphField& field, Point2 from) {
    Point2 middle = from;
    double deepest = field.insideAt(from.x, from.y);
    for (int dy = -RIDGE_REACH; dy <= RIDGE_REACH; ++dy)
        for (int dx = -RIDGE_REACH; dx <= RIDGE_REACH; ++dx) {
            const Point2 q{from.x + dx, from.y + dy};
            const double d = field.insideAt(q.x, q.y) - 0.05 * std::hypot(dx, dy);
            if (dx * dx + dy * dy <= RIDGE_REACH * RIDGE_REACH && d > deepest) deepest = d, middle = q;
        }
    return middle;
}

// The length of walk past point `from` over ink deep enough to be a stroke's own body: a walk
// that runs out of another stroke's ink, or skims along its edge, is on none. With `clearOf`,
// only ink near no other stroke's course than `own`, mapped or fitted, counts: the ink of the
// walk's own stroke past another it crossed.
double ownInkAfter(const GlyphField& field, const std::vector<Point2>& walk, size_t from,
                   const CourseOwners* clearOf = nullptr, int own = -1) {
    double ownInk = 0;
    for (size_t k = from + 1; k < walk.size(); ++k) {
        if (field.insideAt(walk[k].x, walk[k].y) < field.strokeHalfWidth / 2) continue;
        if (clearOf && (clearOf->onOther(walk[k], own, CourseOwners::REACH) || clearOf->fittedOther(walk[k], own)))
            continue;
        ownInk += length(walk[k] - walk[k - 1]);
    }
    return ownInk;
}

// The first and last steps of a walk on another stroke's fitted course than `own` (0, 0: none).
struct StepsOnOther {
    size_t first = 0, last = 0;
};
StepsOnOther stepsOnFittedOther(const CourseOwners& owners, int own, const std::vector<Point2>& walk) {
    StepsOnOther on;
    for (size_t i = 1; i < walk.size(); ++i)
        if (owners.fittedOther(walk[i], own)) {
            if (!on.first) on.first = i;
            on.last = i;
        }
    return on;
}

// Whether a walk comes back beside the course short of its end (`lastOnStroke`): it runs up
// the stroke's own body (out of a hook's tip), not out to a tip. Nor may it come onto another
// stroke's course: a walk aside has no turn limit to stop it there.
bool runsBackOverCourse(const CourseEnd& c, size_t lastOnStroke, const std::vector<Point2>& walk) {
    double fromEnd = 0;
    for (size_t i = lastOnStroke; i > 0; --i) {
        fromEnd += length(c.dense[i] - c.dense[i - 1]);
        if (fromEnd < OWN_END) continue;
        for (size_t k = 0; k < walk.size(); k += 2)
            if (length(walk[k] - c.dense[i - 1]) < inkWidthLimit(c.field, BESIDE_COURSE)) return true;
    }
    // Crossing another stroke's course on to ink of its own beyond, near no other stroke, is
    // no coming onto it (母's bottom bar past the ㇆ to its tail).
    size_t onto = 0, last = 0;
    for (size_t k = SET_OUT; c.owners && k < walk.size(); ++k)
        if (c.owners->onOther(walk[k], c.own, ON_OTHER_COURSE)) {
            if (!onto) onto = k;
            last = k;
        }
    return onto && ownInkAfter(c.field, walk, last, c.owners, c.own) < 2 * c.field.strokeHalfWidth;
}

// The way over the glyph's skeleton, which runs along the stroke whatever its slant, straight
// on from `middle` (across a crossing stroke); empty when there is none or it turns a corner.
std::vector<Point2> straightOnOverSkeleton(const CourseEnd& c, size_t lastOnStroke, Point2 middle) {
    Polyline body;
    double fromEnd = 0;
    for (size_t i = lastOnStroke; i > 0; --i) {
        fromEnd += length(c.dense[i] - c.dense[i - 1]);
        if (fromEnd > OWN_END) body.push_back(c.dense[i - 1]);
    }
    std::vector<Point2> way =
        hookOnSkeleton(c.field, middle, c.outward, c.outward, body, c.owners, c.own, CROSSING, STRAIGHT_CONE);
    // Its way there starts at the skeleton nearest the walk's end, which may lie back
    // towards the crossing: from where it gets past the walk's start.
    size_t past = 0;
    while (past < way.size() && dot(way[past] - middle, c.outward) <= 0) ++past;
    way.erase(way.begin(), way.begin() + static_cast<long>(past));
    if (way.size() < 4) return {};
    const size_t n = way.size(), q = std::min<size_t>(10, n / 2);
    if (dot(unit(way[q] - way.front()), unit(way.back() - way[n - 1 - q])) < std::cos(STRAIGHT_TURN)) return {};
    return way;
}

// An end's walk that stops early may have run off the edge of a glyph's stroke that lies at
// a slant to KanjiVG's, or stopped at a crossing stroke: a walk set out a little aside, or
// the way straight on over the skeleton, that gets clearly farther out follows the glyph's
// stroke instead.
void carryPastEarlyStop(const CourseEnd& c, size_t lastOnStroke, Point2 middle, std::vector<Point2>& walk) {
    double farthest = dot(walk.back() - middle, c.outward) + CLEARLY_FARTHER;
    for (double angle : {-0.1, 0.1, -0.2, 0.2, -0.3, 0.3, -0.4, 0.4}) {
        if (walk.size() > EARLY_STOP) return;
        const double cs = std::cos(angle), sn = std::sin(angle);
        const Point2 aside{c.outward.x * cs - c.outward.y * sn, c.outward.x * sn + c.outward.y * cs};
        std::vector<Point2> tried = walkToTip(c.field, middle, aside, 60.0, c.owners, c.own);
        const double out = dot(tried.back() - middle, c.outward);
        if (out > farthest && !runsBackOverCourse(c, lastOnStroke, tried)) farthest = out, walk = std::move(tried);
    }
    if (walk.size() > EARLY_STOP) return;
    std::vector<Point2> way = straightOnOverSkeleton(c, lastOnStroke, middle);
    if (!way.empty() && dot(way.back() - middle, c.outward) > farthest && !runsBackOverCourse(c, lastOnStroke, way))
        walk = std::move(way);
}

// A hook the walk did not turn into: the glyph's own hook, over its skeleton, where KanjiVG's
// stroke ends in a hook too (a hook only the glyph has is not grown). `from` is where the
// walk left the course, `middle` where it set out.
void growGlyphHook(const CourseEnd& c, Point2 from, Point2 middle, std::vector<Point2>& walk) {
    Point2 before;
    if (!endsInHook(c.dense, before)) return;
    // The course before its hook, carried over to where the walk set out from it.
    Polyline body;
    double walked = 0;
    const Point2 offset = middle - from;
    for (size_t i = c.dense.size() - 1; i > 0; --i) {
        walked += length(c.dense[i] - c.dense[i - 1]);
        if (walked > HOOK_BODY) body.push_back(c.dense[i - 1] + offset);
    }
    std::vector<Point2> hook = hookOnSkeleton(c.field, walk.back(), c.outward, before, body, c.owners, c.own);
    if (hook.empty()) {
        // The typeface may turn the hook less than KanjiVG (也's flat hook, down-left where
        // KanjiVG's points up-left): its tip lies to the same side of the body.
        const Point2 side = c.outward - dot(c.outward, before) * before;
        if (length(side) > 0.3)
            hook = hookOnSkeleton(c.field, walk.back(), unit(side), before, body, c.owners, c.own, 0.0, SIDE_HOOK_CONE);
    }
    if (hook.empty()) return;
    walk.insert(walk.end(), hook.begin(), hook.end());
    const size_t n = walk.size();
    const Point2 heading = walk.back() - walk[n >= 5 ? n - 5 : 0];
    if (dot(unit(heading), before) > STRAIGHT_BACK) {
        const std::vector<Point2> on = walkToTip(c.field, walk.back(), heading, 30.0, c.owners, c.own);
        walk.insert(walk.end(), on.begin() + 1, on.end());
    }
}

// On to the end of the glyph's stroke over its skeleton, then out to the ink's edge.
void onToStrokeEnd(const CourseEnd& c, std::vector<Point2>& walk) {
    const std::vector<Point2> rest = onToSkeletonEnd(c.field, walk.back(), c.outward, c.owners, c.own);
    if (rest.empty()) return;
    walk.insert(walk.end(), rest.begin(), rest.end());
    const size_t n = walk.size();
    const Point2 heading = unit(walk.back() - walk[n >= 6 ? n - 6 : 0]);
    const std::vector<Point2> edge = walkToTip(c.field, walk.back(), heading, 12.0, c.owners, c.own);
    walk.insert(walk.end(), edge.begin() + 1, edge.end());
}

// A walk stopped by a joining stroke's course or its turn limit may stand short of the ink's
// tip by less than the ink's half-width: the stroke's own ink still runs on straight ahead
// there, and its tip is where that ink ends.
void onToInkTip(const CourseEnd& c, std::vector<Point2>& walk) {
    const size_t n = walk.size();
    Point2 beforeHook;
    // A hook's tip turns away from the walk's heading: straight on is the stroke's foot.
    if (n < 2 || endsInHook(c.dense, beforeHook)) return;
    const Point2 heading = unit(walk.back() - walk[n >= 6 ? n - 6 : 0]);
    const double reach = c.field.strokeHalfWidth;
    std::vector<Point2> ahead;
    for (double step = 1.0; step <= reach + 1.0; step += 1.0) {
        const Point2 q = walk.back() + step * heading;
        if (c.field.insideAt(q.x, q.y) < ON_INK) {
            walk.insert(walk.end(), ahead.begin(), ahead.end());
            return;
        }
        ahead.push_back(q);
    }
}

// An end whose walk sets out clear of the other strokes' fitted courses, comes onto one and
// leaves the ink there or at that stroke's far edge, with no ink of its own beyond: the
// heavier ink joins the two, and the stroke ends on the other, where the joined ink is
// deepest within about that stroke's width. `across`: also where the walk only crosses the
// other's ink to its far edge (丷's right stroke over 送's bar), where a child lets go
// anywhere on it; otherwise only where it turns to run along the other stroke beyond its
// width (就's ㇕ along its bottom bar), which is never the stroke's own end.
void endAtJoin(const GlyphField& field, const CourseOwners& owners, int own, bool across, std::vector<Point2>& walk) {
    if (walk.size() < 2 || owners.fittedOther(walk.front(), own)) return;
    const auto [onto, last] = stepsOnFittedOther(owners, own, walk);
    if (!onto || ownInkAfter(field, walk, last) >= field.strokeHalfWidth) return;
    double onOther = 0;
    for (size_t i = onto + 1; i <= last; ++i) onOther += length(walk[i] - walk[i - 1]);
    if (!across && onOther <= 2 * field.strokeHalfWidth) return;
    size_t deepest = onto;
    double walked = 0;
    for (size_t i = onto + 1; i <= last && walked < 2 * field.strokeHalfWidth; ++i) {
        walked += length(walk[i] - walk[i - 1]);
        if (field.insideAt(walk[i].x, walk[i].y) > field.insideAt(walk[deepest].x, walk[deepest].y)) deepest = i;
    }
    walk.resize(deepest + 1);
}

// A start whose walk back sets out on the stroke it springs from and crosses it onto ink that
// runs on far beyond: that ink is a third stroke's (弗's sweep past 貝's corner in 費), and
// the start stays on the stroke it springs from. A stroke's own tip past the one it springs
// from, a serif or an overshoot (日's left side above its top bar), is shorter.
void startShortOfCrossing(const GlyphField& field, const CourseOwners& owners, int own, std::vector<Point2>& walk) {
    if (walk.size() < 2 || !owners.fittedOther(walk.front(), own)) return;
    size_t off = 1;
    while (off < walk.size() && owners.fittedOther(walk[off], own)) ++off;
    if (off < walk.size() && ownInkAfter(field, walk, off) >= OWN_TIP_HALF_WIDTHS * field.strokeHalfWidth)
        walk.resize(off);
}

// A start whose walk back sets out on its own ink, partway along its stroke, and stops where
// another stroke begins beside it, while its own ink runs on past that stroke far beyond: the
// typeface draws the stroke longer than KanjiVG (多's first ノ up past where the ㇇ begins),
// and its start is that ink's tip.
void startOnPastJoiningStroke(const GlyphField& field, const CourseOwners& owners, int own, std::vector<Point2>& walk) {
    const size_t n = walk.size();
    if (n < 2 || owners.fittedOther(walk.front(), own)) return;
    const Point2 heading = unit(walk.back() - walk[n >= 6 ? n - 6 : 0]);
    std::vector<Point2> on = walkToTip(field, walk.back(), heading, 90.0);
    const size_t last = stepsOnFittedOther(owners, own, on).last;
    if (!last) return;
    // Past the stroke it went by, up to where it would come onto another.
    size_t end = last + 1;
    while (end < on.size() && !owners.fittedOther(on[end], own) && !owners.onOther(on[end], own, CourseOwners::REACH))
        ++end;
    on.resize(end);
    if (ownInkAfter(field, on, last, &owners, own) >= OWN_TIP_HALF_WIDTHS * field.strokeHalfWidth)
        walk.insert(walk.end(), on.begin() + 1, on.end());
}

} // namespace

StrokeTip strokeTip(const GlyphField& field, const Polyline& course, const CourseOwners* owners, int own,
                    bool isEnd, bool isStart) {
    if (course.empty()) return {};
    const CourseEnd c = courseEnd(field, course, owners, own);
    const std::optional<size_t> anchor = lastPointOnStroke(c);
    const std::optional<Point2> from = anchor ? c.dense[*anchor] : inkNearEnd(c);
    if (!from) return {c.dense.back(), {c.dense.back()}};
    const Point2 middle = middleOfStroke(field, *from);
    StrokeTip t;
    // A start is never carried back along another stroke's ink: the stroke it springs from
    // (木's sweeps from the vertical) or one it lies beside.
    t.walk = walkToTip(field, middle, c.outward, 60.0, owners, own, isStart);
    // The course past where it last lies on its stroke (an overshoot) is no body to run back over.
    const size_t lastOnStroke = anchor ? *anchor : c.dense.size() - 1;
    if (isEnd) carryPastEarlyStop(c, lastOnStroke, middle, t.walk);
    growGlyphHook(c, *from, middle, t.walk);
    onToStrokeEnd(c, t.walk);
    if (isEnd) onToInkTip(c, t.walk);
    if (owners && isStart) startShortOfCrossing(field, *owners, own, t.walk);
    if (owners && isStart) startOnPastJoiningStroke(field, *owners, own, t.walk);
    t.tip = t.walk.back();
    return t;
}

TracerPoints tracerPoints(const GlyphField& field, const std::vector<Polyline>& mapped, size_t s,
                          const CourseOwners& owners) {
    const Polyline& course = mapped.at(s);
    if (course.empty()) return {};
    if (course.size() == 1) return {course.front(), course.front()};
    const Polyline backwards(course.rbegin(), course.rend());
    const int own = static_cast<int>(s);
    StrokeTip end = strokeTip(field, course, &owners, own, true);
    endAtJoin(field, owners, own, true, end.walk);
    return {strokeTip(field, backwards, &owners, own, false, true).tip, end.walk.empty() ? end.tip : end.walk.back()};
}

namespace {

constexpr double BACK_OFF = 9.0;  // a brush radius, less a pixel

constexpr double SAME_TIP = 30.0;  // judged distance at which two tips are one
constexpr double ON_COURSE = 8.0;  // px: a point this near a walk lies on its way

// Whether `walk` comes onto another stroke's fitted course and goes on for more than that
// stroke's ink is wide: out of it, across it.
bool crossesFittedStroke(const GlyphField& field, const std::vector<Point2>& walk, const CourseOwners& owners, int own) {
    const double across = 1.5 * std::max(field.strokeHalfWidth, 1.0);
    bool clear = false;
    for (size_t i = 0; i < walk.size(); ++i) {
        const bool on = owners.fittedOther(walk[i], own);
        if (!on) {
            clear = true;
            continue;
        }
        if (!clear) continue;
        double beyond = 0;
        for (size_t k = i + 1; k < walk.size(); ++k) beyond += length(walk[k] - walk[k - 1]);
        return beyond > across;
    }
    return false;
}

// The end of `path` put at the tip of the end of `mapped`.
Polyline endAtTip(const GlyphField& field, const Polyline& path, const Polyline& mapped, const CourseOwners* owners,
                  int own, bool isEnd) {
    const StrokeTip fromMapped = strokeTip(field, mapped, owners, own, isEnd, !isEnd);
    if (path.size() < 2 || fromMapped.walk.empty()) return path;
    const StrokeTip fromPath = strokeTip(field, path, owners, own, false, !isEnd);
    // The path's tip is the same stroke's when it lies close to the mapped one, or when the
    // mapped one lies on the path's way out to it (the mapped walk left the ink early).
    bool pathTip = std::fabs(fromPath.tip.x - fromMapped.tip.x) + std::fabs(fromPath.tip.y - fromMapped.tip.y) < SAME_TIP;
    for (size_t i = 1; i < fromPath.walk.size() && !pathTip; ++i)
        pathTip = length(fromPath.walk[i] - fromMapped.tip) < ON_COURSE;
    // Nor is an end's where its walk crosses another stroke's fitted course and goes on past
    // that stroke's ink while the mapped walk does not: the heavier ink joins strokes, and the
    // walk would run on into the next (丷's right stroke over the bar of 首 onto its ノ).
    if (isEnd && pathTip && owners && crossesFittedStroke(field, fromPath.walk, *owners, own) &&
        !crossesFittedStroke(field, fromMapped.walk, *owners, own))
        pathTip = false;
    // Nor where it stops short of where the mapped course still lies on the stroke's ink, and
    // so short of the mapped walk's start: the path's walk ended early (a joining stroke).
    if (isEnd && pathTip && fromMapped.walk.size() >= 2) {
        const Point2 out = unit(fromMapped.walk.back() - fromMapped.walk.front());
        if (dot(fromMapped.walk.front() - fromPath.tip, out) > 0) pathTip = false;
    }
    StrokeTip t = pathTip ? fromPath : fromMapped;
    // An end that runs on along another stroke where it meets it ends on that stroke.
    if (isEnd && owners) endAtJoin(field, *owners, own, false, t.walk);
    // Where the path passes the walk's start, in its second half (the first half belongs to
    // the other end).
    double total = 0;
    for (size_t i = 1; i < path.size(); ++i) total += length(path[i] - path[i - 1]);
    size_t cut = path.size() - 1;
    double best = 1e18, walked = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        if (i > 0) walked += length(path[i] - path[i - 1]);
        if (walked < total / 2) continue;
        const double d = length(path[i] - t.walk.front());
        if (d <= best) best = d, cut = i;
    }
    Polyline out(path.begin(), path.begin() + static_cast<long>(cut) + 1);
    // The walk joins the path at its point nearest to the cut.
    size_t join = 0;
    for (size_t i = 1; i < t.walk.size(); ++i)
        if (length(t.walk[i] - out.back()) < length(t.walk[join] - out.back())) join = i;
    for (size_t i = join + 1; i < t.walk.size(); ++i) out.push_back(t.walk[i]);
    // A brush radius short of the tip, as far as the stroke allows (half of it at most).
    double shortBy = BACK_OFF;
    while (out.size() > 2 && shortBy > 0) {
        const double seg = length(out.back() - out[out.size() - 2]);
        if (seg > shortBy) {
            out.back() = out.back() + (shortBy / seg) * (out[out.size() - 2] - out.back());
            break;
        }
        shortBy -= seg;
        out.pop_back();
    }
    return out;
}

} // namespace

Polyline withoutExcursions(const Polyline& path, double reach) {
    constexpr double BACK_AT = 2.5;  // px: the path is back where it left
    constexpr double OUT_AT = 4.0;   // px: an excursion goes at least this far out
    Polyline dense = resampled(path, 1.0);
    if (dense.size() < 4) return path;
    // First an end that runs back over the stroke's own course, at either end: cut at its tip.
    auto trimReturningEnd = [&](Polyline& line) {
        size_t keep = line.size();
        for (size_t i = line.size(); i-- > 1;) {
            bool over = false;
            double back = 0;
            for (size_t j = i; j-- > 0 && !over;) {
                back += length(line[j + 1] - line[j]);
                over = back > 2 * BACK_AT + 2 && length(line[j] - line[i]) < BACK_AT;
            }
            if (!over) break;
            keep = i;
        }
        if (keep < line.size() && keep >= 2) line.resize(keep);
    };
    trimReturningEnd(dense);
    std::reverse(dense.begin(), dense.end());
    trimReturningEnd(dense);
    std::reverse(dense.begin(), dense.end());
    // Then the excursions within.
    Polyline out;
    for (size_t i = 0; i < dense.size();) {
        out.push_back(dense[i]);
        size_t back = 0;
        double walked = 0, farthest = 0;
        for (size_t k = i + 1; k < dense.size() && walked <= reach; ++k) {
            walked += length(dense[k] - dense[k - 1]);
            farthest = std::max(farthest, length(dense[k] - dense[i]));
            if (farthest >= OUT_AT && length(dense[k] - dense[i]) < BACK_AT) back = k;
        }
        i = back ? back + 1 : i + 1;
    }
    if (out.back().x != dense.back().x || out.back().y != dense.back().y) out.push_back(dense.back());
    return out;
}

Polyline endAtGlyphTips(const GlyphField& field, const Polyline& path, const Polyline& mapped,
                        const CourseOwners* owners, int own) {
    Polyline out = endAtTip(field, path, mapped, owners, own, true);
    std::reverse(out.begin(), out.end());
    const Polyline mappedBackwards(mapped.rbegin(), mapped.rend());
    out = endAtTip(field, out, mappedBackwards, owners, own, false);
    std::reverse(out.begin(), out.end());
    return out;
}

} // namespace mojitan::curriculum
