/*
 * Resamples a polyline at equal steps of path length, adjusting the spacing so that a whole number
 * of steps fits.
 */
#include "tools/curriculum/fitting/pixel_geometry.h"

#include <algorithm>

namespace mojitan::curriculum {

Polyline resampled(const Polyline& line, double spacing) {
    if (line.size() < 2) return line;
    double total = 0;
    for (size_t i = 1; i < line.size(); ++i) total += length(line[i] - line[i - 1]);
    // A 10 px line at spacing 3 becomes 3 pieces of 3.33 px, so 4 points.
    const int pieces = std::max(1, static_cast<int>(std::lround(total / spacing)));
    const double step = total / pieces;
    Polyline out{line.front()};
    double walked = 0, next = step;
    for (size_t i = 1; i < line.size(); ++i) {
        const double seg = length(line[i] - line[i - 1]);
        // The size limit leaves room for the exact last point, appended after the loop, despite
        // rounding.
        while (seg > 0 && next <= walked + seg + 1e-9 && static_cast<int>(out.size()) < pieces) {
            const double t = (next - walked) / seg;
            out.push_back(line[i - 1] + t * (line[i] - line[i - 1]));
            next += step;
        }
        walked += seg;
    }
    out.push_back(line.back());
    return out;
}

} // namespace mojitan::curriculum
