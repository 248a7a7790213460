/*
 * Stamps the brush's discs into a byte mask and builds the 1-based, sentinel-ended tables that
 * paintStroke walks. Both the mask and the single-segment helper receive their disc centres from
 * paintStroke through a callback, so they share its stepping. toKanjiStrokes turns polylines into
 * such a table.
 */
#include "tools/curriculum/fitting/pixel_geometry.h"
#include "tools/curriculum/fitting/brush_mask.h"

#include <cmath>
#include <stdexcept>

#include "shared/strokes/paint_stroke.h"

namespace mojitan::curriculum {

namespace {


} // namespace

bool brushCovers(int dx, int dy) {
    // (2·dx)² + (2·dy)² ≤ 21², exactly as the ellipse rows test whole radii of 10.
    return 4 * dx * dx + 4 * dy * dy <= 21 * 21;
}

void paintStrokeMask(const KanjiStrokes& strokes, int s, const GlyphField& field, std::vector<std::uint8_t>& mask) {
    // Built once, on the first call: the disc's half-width per row, 10 at dy = 0 but 3 at dy =
    // ±10, since 9 + 100 stays under 110.25 and 16 + 100 does not.
    static const std::vector<int> halfWidths = [] {
        std::vector<int> w(21);
        for (int dy = -10; dy <= 10; ++dy) {
            int h = 0;
            while (brushCovers(h + 1, dy)) ++h;
            w[static_cast<size_t>(dy + 10)] = h;
        }
        return w;
    }();
    paintStroke(strokes, s, [&](float x, float y) {
        const int cx = toPixel(x), cy = toPixel(y);
        for (int dy = -10; dy <= 10; ++dy) {
            const int py = cy + dy;
            if (py < field.top || py >= field.top + field.height) continue;
            const int h = halfWidths[static_cast<size_t>(dy + 10)];
            const int xa = std::max(cx - h, field.left), xb = std::min(cx + h, field.left + field.width - 1);
            if (xa > xb) continue;
            // Shifted back by field.left so that px, a window column, indexes the row directly.
            std::uint8_t* row = mask.data() + static_cast<size_t>(py - field.top) * field.width - field.left;
            // Pixels are only set, so strokes painted into one mask accumulate.
            for (int px = xa; px <= xb; ++px) row[px] = 1;
        }
    });
}

std::vector<Point2> segmentDiscCentres(float xa, float ya, float xb, float yb) {
    KanjiStrokes one;
    one.strokeCount = 1;
    one.points[1][1] = {xa, ya};
    one.points[1][2] = {xb, yb};
    one.points[1][3].x = END_OF_STROKE;
    std::vector<Point2> centres;
    paintStroke(one, 1, [&](float x, float y) { centres.push_back({x, y}); });
    return centres;
}

KanjiStrokes toKanjiStrokes(const std::vector<Polyline>& strokes) {
    if (strokes.size() > static_cast<size_t>(MAX_STROKES)) throw std::invalid_argument("more than 24 strokes");
    KanjiStrokes k;
    int s = 1;
    for (const Polyline& line : strokes) {
        if (line.size() > static_cast<size_t>(MAX_POINTS_PER_STROKE))
            throw std::invalid_argument("more than 19 points in a stroke");
        int j = 1;
        for (const Point2& p : line) {
            k.points[static_cast<size_t>(s)][static_cast<size_t>(j)] = {static_cast<float>(p.x), static_cast<float>(p.y)};
            ++j;
        }
        k.points[static_cast<size_t>(s)][static_cast<size_t>(j)].x = END_OF_STROKE;
        // j is one past the last point here; an empty line has no end point to record.
        if (!line.empty()) k.endPoints[static_cast<size_t>(s)] = k.points[static_cast<size_t>(s)][static_cast<size_t>(j - 1)];
        ++s;
    }
    // s is one past the last stroke: three strokes put the end mark in slot 4 and give a count of
    // 3.
    k.points[static_cast<size_t>(s)][1].x = END_OF_KANJI;
    k.strokeCount = s - 1;
    return k;
}

} // namespace mojitan::curriculum
