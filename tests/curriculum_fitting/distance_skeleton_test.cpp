#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "tools/curriculum/glyph/distance_map.h"
#include "tools/curriculum/glyph/skeleton.h"

namespace mojitan::curriculum {
namespace {

using Picture = std::vector<std::uint8_t>;

Picture fromRows(const std::vector<std::string>& rows) {
    Picture p;
    for (const std::string& r : rows)
        for (char c : r) p.push_back(c == '#' ? 1 : 0);
    return p;
}

TEST(DistanceMap, EqualsTheNearestTargetFoundByBruteForce) {
    std::mt19937 random(7);
    for (int trial = 0; trial < 20; ++trial) {
        const int w = 5 + trial * 3, h = 4 + trial % 7 * 5;
        Picture target(static_cast<size_t>(w) * h);
        const int density = trial % 4 == 0 ? 2 : 20;  // sparse and dense pictures
        for (auto& t : target) t = static_cast<std::uint8_t>(random() % 100 < static_cast<unsigned>(density));
        std::vector<int> nearest;
        const std::vector<float> d = distanceTo(target, w, h, nearest);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                double best = 1e18;
                for (int ty = 0; ty < h; ++ty)
                    for (int tx = 0; tx < w; ++tx)
                        if (target[static_cast<size_t>(ty) * w + tx]) best = std::min(best, std::hypot(tx - x, ty - y));
                const size_t i = static_cast<size_t>(y) * w + x;
                if (best > 1e17) {
                    EXPECT_EQ(d[i], DISTANCE_NONE);
                    EXPECT_EQ(nearest[i], -1);
                    continue;
                }
                ASSERT_NEAR(d[i], best, 1e-4) << "trial " << trial << " at " << x << "," << y;
                const int n = nearest[i];
                ASSERT_TRUE(target[static_cast<size_t>(n)]);
                EXPECT_NEAR(std::hypot(n % w - x, n / w - y), best, 1e-4);
            }
    }
}

int count(const Picture& p) {
    int n = 0;
    for (auto v : p) n += v;
    return n;
}

TEST(Skeleton, ThinsBarsToOnePixelLinesAlongTheirMiddle) {
    // A bar 40 long and 9 high: one line along its middle row, a few pixels shorter at the ends.
    const int w = 50, h = 15;
    Picture bar(static_cast<size_t>(w) * h, 0);
    for (int y = 3; y < 12; ++y)
        for (int x = 5; x < 45; ++x) bar[static_cast<size_t>(y) * w + x] = 1;
    const Picture s = thinToSkeleton(bar, w, h);
    int minX = w, maxX = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (s[static_cast<size_t>(y) * w + x]) {
                EXPECT_NEAR(y, 7, 1) << x;
                minX = std::min(minX, x), maxX = std::max(maxX, x);
            }
    EXPECT_LE(minX, 10);
    EXPECT_GE(maxX, 39);
    // One pixel per column: no doubled rows.
    EXPECT_LE(count(s), maxX - minX + 3);
}

TEST(Skeleton, PruningRemovesShortSpursAndKeepsBranchesAndFreeLines) {
    // A horizontal line with a 4-pixel spur, a 14-pixel branch, and a short free line apart.
    std::vector<std::string> rows(30, std::string(60, '.'));
    for (int x = 2; x < 50; ++x) rows[10][static_cast<size_t>(x)] = '#';
    for (int y = 6; y < 10; ++y) rows[static_cast<size_t>(y)][20] = '#';   // spur of 4 above the line
    for (int y = 11; y < 25; ++y) rows[static_cast<size_t>(y)][30] = '#';  // branch of 14 below it
    for (int x = 52; x < 57; ++x) rows[27][static_cast<size_t>(x)] = '#';  // free line of 5
    Picture s = fromRows(rows);
    const int before = count(s);
    const int removed = pruneSpurs(s, 60, 30, 10.0);
    // The pixel touching the line may stay: it has the line's pixels as neighbours too.
    EXPECT_GE(removed, 3);
    EXPECT_LE(removed, 4);
    EXPECT_EQ(count(s), before - removed);
    for (int y = 6; y < 9; ++y) EXPECT_FALSE(s[static_cast<size_t>(y) * 60 + 20]);
    for (int y = 11; y < 25; ++y) EXPECT_TRUE(s[static_cast<size_t>(y) * 60 + 30]);
    for (int x = 52; x < 57; ++x) EXPECT_TRUE(s[27 * 60 + static_cast<size_t>(x)]);
    // The line's own ends are ends of the line, not spurs of a junction: they stay.
    EXPECT_TRUE(s[10 * 60 + 2]);
    EXPECT_TRUE(s[10 * 60 + 49]);
}

} // namespace
} // namespace mojitan::curriculum
