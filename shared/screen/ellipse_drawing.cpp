// Ellipses as horizontal spans: one square root per row, never per pixel, because the
// stroke brush paints hundreds of discs for every traced stroke.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "shared/screen/surface.h"
#include "shared/screen/surface_drawing.h"

namespace mojitan {

namespace {

// Pixel (dx, dy) from the centre belongs to the ellipse with whole radii a, b when
// (dx / (a + ½))² + (dy / (b + ½))² ≤ 1. The extra half pixel makes the extreme rows and
// columns a few pixels long instead of single points, and still puts (±a, 0) and (0, ±b) –
// and nothing further out – inside, so the bounding box is exactly (2a + 1) × (2b + 1).
class EllipseRows {
public:
    EllipseRows(long long a, long long b)
        : b_(b), a2_(static_cast<long double>(2 * a + 1) * (2 * a + 1)),
          b2_(static_cast<long double>(2 * b + 1) * (2 * b + 1)) {
        // The brush repeats the same small disc, so small ellipses keep their rows.
        if (b <= 256) {
            rows_.resize(static_cast<std::size_t>(b) + 1);
            for (long long dy = 0; dy <= b; ++dy) rows_[static_cast<std::size_t>(dy)] = compute(dy);
        }
    }

    // The largest |dx| inside on row dy, or −1 when the row lies outside.
    long long halfWidth(long long dy) const {
        dy = std::llabs(dy);
        if (dy > b_) return -1;
        return rows_.empty() ? compute(dy) : rows_[static_cast<std::size_t>(dy)];
    }

    bool sameAs(long long a, long long b) const {
        return b == b_ && a2_ == static_cast<long double>(2 * a + 1) * (2 * a + 1);
    }

private:
    bool inside(long double dx, long double dy) const {
        return 4 * dx * dx * b2_ + 4 * dy * dy * a2_ <= a2_ * b2_;
    }
    long long compute(long long dy) const {
        long double d = static_cast<long double>(dy);
        long double room = (a2_ * b2_ - 4 * d * d * a2_) / (4 * b2_);
        long long w = static_cast<long long>(std::sqrt(std::max(room, 0.0L)));
        while (w > 0 && !inside(w, d)) --w;
        while (inside(w + 1, d)) ++w;
        return w;
    }

    long long b_;
    long double a2_, b2_;
    std::vector<long long> rows_;
};

const EllipseRows& rowsFor(long long a, long long b) {
    thread_local EllipseRows last(0, 0);
    if (!last.sameAs(a, b)) last = EllipseRows(a, b);
    return last;
}

} // namespace

void Surface::drawEllipse(double cx, double cy, double r, double aspect, int colour, Fill fill, DrawOp op,
                          std::source_location step) {
    const bool filled = fill == Fill::FILLED;
    const Rgb c = Palette::colour(colour, step);
    const long long x0 = drawing::toPixel(cx), y0 = drawing::toPixel(cy);
    const long long a = drawing::toPixel(std::fabs(r)), b = drawing::toPixel(std::fabs(r * aspect));
    if (x0 + a < 0 || x0 - a >= DRAWING_WIDTH || y0 + b < 0 || y0 - b >= DRAWING_HEIGHT) return;

    const EllipseRows& rows = rowsFor(a, b);
    auto span = [&](long long y, long long xa, long long xb) {
        return paintSpan(static_cast<int>(y), static_cast<int>(std::max(xa, -1LL)),
                         static_cast<int>(std::min<long long>(xb, DRAWING_WIDTH)), c, op);
    };
    bool changed = false;
    const long long yFirst = std::max(y0 - b, 0LL), yLast = std::min(y0 + b, DRAWING_HEIGHT - 1LL);
    for (long long y = yFirst; y <= yLast; ++y) {
        const long long dy = y - y0;
        const long long w = rows.halfWidth(dy);
        if (filled) {
            changed |= span(y, x0 - w, x0 + w);
            continue;
        }
        // The outline: pixels inside with a neighbour outside, left, right, above or below.
        const long long neighbours = std::min(rows.halfWidth(dy - 1), rows.halfWidth(dy + 1));
        const long long from = std::min(neighbours + 1, w);
        if (from <= 0) {
            changed |= span(y, x0 - w, x0 + w);
        } else {
            changed |= span(y, x0 - w, x0 - from);
            changed |= span(y, x0 + from, x0 + w);
        }
    }
    if (changed) touch(x0 - a, y0 - b, x0 + a, y0 + b);
}

} // namespace mojitan
