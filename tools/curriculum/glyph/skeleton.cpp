#include "tools/curriculum/glyph/skeleton.h"

#include <array>
#include <cmath>

namespace mojitan::curriculum {

namespace {

// Neighbours P2 … P9 clockwise from north, as in the thinning rule.
constexpr std::array<int, 8> DX{0, 1, 1, 1, 0, -1, -1, -1};
constexpr std::array<int, 8> DY{-1, -1, 0, 1, 1, 1, 0, -1};

} // namespace

std::vector<std::uint8_t> thinToSkeleton(const std::vector<std::uint8_t>& mask, int width, int height) {
    // The two removal rules as tables over the 256 neighbourhoods (bit k = neighbour k).
    static const std::array<std::array<bool, 256>, 2> removable = [] {
        std::array<std::array<bool, 256>, 2> table{};
        for (int bits = 0; bits < 256; ++bits) {
            std::array<int, 8> p{};
            int b = 0, a = 0;
            for (int k = 0; k < 8; ++k) b += p[static_cast<size_t>(k)] = (bits >> k) & 1;
            for (int k = 0; k < 8; ++k)
                if (!p[static_cast<size_t>(k)] && p[static_cast<size_t>((k + 1) % 8)]) ++a;
            const bool shape = b >= 2 && b <= 6 && a == 1;
            // P2·P4·P6 and P4·P6·P8 zero on the first pass, P2·P4·P8 and P2·P6·P8 on the second.
            table[0][static_cast<size_t>(bits)] = shape && !(p[0] && p[2] && p[4]) && !(p[2] && p[4] && p[6]);
            table[1][static_cast<size_t>(bits)] = shape && !(p[0] && p[2] && p[6]) && !(p[0] && p[4] && p[6]);
        }
        return table;
    }();
    std::array<int, 8> offset{};
    for (int k = 0; k < 8; ++k) offset[static_cast<size_t>(k)] = DY[static_cast<size_t>(k)] * width + DX[static_cast<size_t>(k)];

    std::vector<std::uint8_t> image(mask.size(), 0);
    std::vector<std::uint8_t> queued(mask.size(), 0);
    std::vector<int> candidates;
    for (int y = 1; y + 1 < height; ++y)
        for (int x = 1; x + 1 < width; ++x) {
            const size_t i = static_cast<size_t>(y) * width + x;
            if (mask[i]) image[i] = 1;
        }
    // Only pixels on the current outline can go; after a removal its neighbours join them.
    auto neighbourhood = [&](int i) {
        int bits = 0;
        for (int k = 0; k < 8; ++k) bits |= image[static_cast<size_t>(i + offset[static_cast<size_t>(k)])] << k;
        return bits;
    };
    for (int y = 1; y + 1 < height; ++y)
        for (int x = 1; x + 1 < width; ++x) {
            const int i = y * width + x;
            if (image[static_cast<size_t>(i)] && neighbourhood(i) != 255) {
                candidates.push_back(i);
                queued[static_cast<size_t>(i)] = 1;
            }
        }
    std::vector<int> removal, next;
    for (int pass = 0, idle = 0; idle < 2 && !candidates.empty(); pass ^= 1) {
        removal.clear();
        for (int i : candidates)
            if (image[static_cast<size_t>(i)] && removable[static_cast<size_t>(pass)][static_cast<size_t>(neighbourhood(i))])
                removal.push_back(i);
        for (int i : removal) image[static_cast<size_t>(i)] = 0;
        idle = removal.empty() ? idle + 1 : 0;
        // Survivors stay candidates (the other pass may take them); neighbours of removed
        // pixels become outline.
        next.clear();
        for (int i : candidates) {
            if (image[static_cast<size_t>(i)]) next.push_back(i);
            else queued[static_cast<size_t>(i)] = 0;
        }
        for (int i : removal)
            for (int k = 0; k < 8; ++k) {
                const int j = i + offset[static_cast<size_t>(k)];
                if (image[static_cast<size_t>(j)] && !queued[static_cast<size_t>(j)]) {
                    queued[static_cast<size_t>(j)] = 1;
                    next.push_back(j);
                }
            }
        candidates.swap(next);
    }

    // Thinning leaves the inner pixel of every staircase step (a pixel whose only two
    // neighbours are orthogonal to each other and touch diagonally): drop it, so that a line
    // pixel has two neighbours and a junction is a real one.
    for (int y = 1; y + 1 < height; ++y)
        for (int x = 1; x + 1 < width; ++x) {
        const int i = y * width + x;
        if (!image[static_cast<size_t>(i)]) continue;
        std::array<int, 8> p{};
        int b = 0;
        for (int k = 0; k < 8; ++k) {
            p[static_cast<size_t>(k)] = image[static_cast<size_t>(i + DY[k] * width + DX[k])];
            b += p[static_cast<size_t>(k)];
        }
        if (b != 2) continue;
        for (int k = 0; k < 8; k += 2)
            if (p[static_cast<size_t>(k)] && p[static_cast<size_t>((k + 2) % 8)]) image[static_cast<size_t>(i)] = 0;
        }
    return image;
}

int pruneSpurs(std::vector<std::uint8_t>& skeleton, int width, int height, double minLength) {
    auto at = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < width && y < height && skeleton[static_cast<size_t>(y) * width + x];
    };
    auto neighbours = [&](int x, int y) {
        int n = 0;
        for (int k = 0; k < 8; ++k) n += at(x + DX[static_cast<size_t>(k)], y + DY[static_cast<size_t>(k)]);
        return n;
    };

    // Walk every branch from its end pixel before removing anything, so that one spur's
    // removal cannot turn a junction into the end of another branch within the same pass.
    std::vector<std::vector<int>> spurs;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (!at(x, y) || neighbours(x, y) != 1) continue;
            std::vector<int> path{y * width + x};
            double length = 0;
            int px = -1, py = -1, cx = x, cy = y;
            bool reachedJunction = false;
            for (;;) {
                int nx = -1, ny = -1, count = 0;
                for (int k = 0; k < 8; ++k) {
                    int qx = cx + DX[static_cast<size_t>(k)], qy = cy + DY[static_cast<size_t>(k)];
                    if (!at(qx, qy) || (qx == px && qy == py)) continue;
                    bool known = false;
                    for (size_t back = path.size() >= 3 ? path.size() - 3 : 0; back < path.size(); ++back)
                        if (path[back] == qy * width + qx) known = true;
                    if (known) continue;
                    ++count;
                    nx = qx;
                    ny = qy;
                }
                if (count == 0) break;  // the other end of a free line
                if (count > 1 || neighbours(nx, ny) > 2) {
                    reachedJunction = true;
                    // A step onto the junction pixel counts toward the branch's length.
                    length += (nx != cx && ny != cy) ? std::sqrt(2.0) : 1.0;
                    break;
                }
                length += (nx != cx && ny != cy) ? std::sqrt(2.0) : 1.0;
                px = cx;
                py = cy;
                cx = nx;
                cy = ny;
                path.push_back(cy * width + cx);
                if (length >= minLength) break;
            }
            if (reachedJunction && length < minLength) spurs.push_back(std::move(path));
        }
    int removed = 0;
    for (const auto& spur : spurs)
        for (int i : spur)
            if (skeleton[static_cast<size_t>(i)]) {
                skeleton[static_cast<size_t>(i)] = 0;
                ++removed;
            }
    return removed;
}

} // namespace mojitan::curriculum
