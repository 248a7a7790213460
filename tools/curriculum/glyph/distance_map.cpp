/*
 * Gives each cell of a row-major grid the distance to the closest nonzero cell of a mask, and that
 * cell's index. The work is split by axis: two vertical sweeps find the nearest target row within
 * each column, then a lower envelope along each row picks the column with the smallest squared
 * total. The row pass reads the column result twice, first as parabola heights and then to turn
 * the winning column into a cell index, so both sweeps must finish first.
 */
#include "tools/curriculum/glyph/distance_map.h"

#include <cmath>
#include <limits>

namespace mojitan::curriculum {

namespace {

constexpr float INF = std::numeric_limits<float>::infinity();

// Lower envelope of the parabolas (q − p)² + f(p) over one row (Felzenszwalb and
// Huttenlocher): squared distances and their argmin, linear in the row's length.
void envelope(const float* f, int n, float* d, int* arg, int* v, float* z) {
    // v[0..k] holds the columns whose parabolas form the envelope so far, left to right; v[i] is
    // lowest from z[i] to z[i + 1], so z needs n + 1 entries.
    int k = -1;
    for (int q = 0; q < n; ++q) {
        const float fq = f[q];
        // An infinite height would make the crossing below infinite or NaN.
        if (fq == INF) continue;
        if (k < 0) {
            k = 0;
            v[0] = q;
            z[0] = -INF;
            z[1] = INF;
            continue;
        }
        float s;
        for (;;) {  // z[0] is −∞, so k never drops below 0
            const int p = v[k];
            // Where the two parabolas cross: heights 0 at column 0 and 1 at column 3 give (10 − 0)
            // / 6 ≈ 1.67, so column 2 already belongs to column 3.
            s = ((fq + float(q) * float(q)) - (f[p] + float(p) * float(p))) / (2.0f * float(q - p));
            // Otherwise the new parabola undercuts the last one over its whole range, so that one
            // is dropped and the one before it tried.
            if (s > z[k]) break;
            --k;
        }
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = INF;
    }
    if (k < 0) {
        for (int q = 0; q < n; ++q) d[q] = INF, arg[q] = -1;
        return;
    }
    int j = 0;
    for (int q = 0; q < n; ++q) {
        while (z[j + 1] < float(q)) ++j;
        const int p = v[j];
        d[q] = float(q - p) * float(q - p) + f[p];
        arg[q] = p;
    }
}

} // namespace

std::vector<float> distanceTo(const std::vector<std::uint8_t>& target, int width, int height,
                              std::vector<int>& nearest) {
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Columns first, by two sweeps over the rows (row order keeps the memory access
    // sequential): the nearest target row above or below in the same column.
    std::vector<int> columnRow(count, -1);
    std::vector<int> last(static_cast<size_t>(width), -1);
    for (int y = 0; y < height; ++y) {
        const size_t row = static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            if (target[row + x]) last[static_cast<size_t>(x)] = y;
            columnRow[row + x] = last[static_cast<size_t>(x)];
        }
    }
    last.assign(static_cast<size_t>(width), -1);
    for (int y = height - 1; y >= 0; --y) {
        const size_t row = static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            if (target[row + x]) last[static_cast<size_t>(x)] = y;
            const int below = last[static_cast<size_t>(x)], above = columnRow[row + x];
            // At equal distance the row above wins.
            if (below >= 0 && (above < 0 || below - y < y - above)) columnRow[row + x] = below;
        }
    }
    // Then rows over the squared column distances.
    std::vector<float> f(static_cast<size_t>(width)), d(static_cast<size_t>(width)), z(static_cast<size_t>(width) + 1);
    std::vector<int> arg(static_cast<size_t>(width)), v(static_cast<size_t>(width));
    std::vector<float> result(count);
    nearest.assign(count, -1);
    for (int y = 0; y < height; ++y) {
        const size_t row = static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            const int r = columnRow[row + x];
            f[static_cast<size_t>(x)] = r < 0 ? INF : float(r - y) * float(r - y);
        }
        envelope(f.data(), width, d.data(), arg.data(), v.data(), z.data());
        for (int x = 0; x < width; ++x) {
            const float dist = d[static_cast<size_t>(x)];
            // Happens only when the whole mask is empty; nearest then stays −1.
            if (dist == INF) {
                result[row + x] = DISTANCE_NONE;
                continue;
            }
            result[row + x] = std::sqrt(dist);
            const int px = arg[static_cast<size_t>(x)];
            nearest[row + x] = columnRow[row + px] * width + px;
        }
    }
    return result;
}

std::vector<float> distanceTo(const std::vector<std::uint8_t>& target, int width, int height) {
    std::vector<int> nearest;
    return distanceTo(target, width, height, nearest);
}

} // namespace mojitan::curriculum
