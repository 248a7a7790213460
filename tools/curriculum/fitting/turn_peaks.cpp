/*
 * Finds the sharpest bends along a sampled path by comparing the directions into and out of each
 * sample.
 */
#include "tools/curriculum/fitting/turn_peaks.h"

#include <algorithm>
#include <cmath>

#include "tools/curriculum/fitting/pixel_geometry.h"

namespace mojitan::curriculum {

std::vector<std::size_t> turnPeaks(const Polyline& samples, int arm, double least) {
    const size_t n = samples.size(), a = static_cast<size_t>(std::max(1, arm));
    std::vector<double> turn(n, 0.0);
    // Samples within an arm of either end keep a turn of 0 and are never reported.
    for (size_t i = a; i + a < n; ++i) {
        const Point2 before = unit(samples[i] - samples[i - a]), after = unit(samples[i + a] - samples[i]);
        // Rounding can push the dot product past 1, where acos gives NaN.
        turn[i] = std::acos(std::clamp(dot(before, after), -1.0, 1.0));
    }
    std::vector<size_t> peaks;
    for (size_t i = a; i + a < n; ++i) {
        if (turn[i] < least) continue;
        bool peak = true;
        // Of equal turns the earliest wins: with arm 1, turns 0.5, 0.9, 0.9, 0.5 yield only index
        // 1.
        for (size_t k = i - a; k <= i + a && peak; ++k)
            if (turn[k] > turn[i] || (turn[k] == turn[i] && k < i)) peak = false;
        if (peak) peaks.push_back(i);
    }
    return peaks;
}

} // namespace mojitan::curriculum
