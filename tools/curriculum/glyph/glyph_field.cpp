/*
 * Finds the ink in a coverage map of the drawing area and cuts out a field around it. One scan
 * gives the bounding box, which is widened, clipped and turned into ink flags with their
 * complement. The distance maps and the skeleton are computed from those flags, so all share the
 * rectangle's row-major indexing. The stroke width comes last because it reads both the inside map
 * and the pruned skeleton.
 */
#include "tools/curriculum/glyph/glyph_field.h"

#include <algorithm>
#include <cmath>

#include "shared/screen/surface.h"
#include "tools/curriculum/glyph/distance_map.h"
#include "tools/curriculum/glyph/skeleton.h"

namespace mojitan::curriculum {

// Casting the floor to int selects the integer overload, which gives 0 outside the rectangle. At x
// = 10.25 on a whole y, column 10 weighs 0.75 and column 11 weighs 0.25. The field must have been
// made with INSIDE.
double GlyphField::insideAt(double x, double y) const {
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    const double a = insideAt(x0, y0), b = insideAt(x0 + 1, y0);
    const double c = insideAt(x0, y0 + 1), d = insideAt(x0 + 1, y0 + 1);
    return (a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy;
}

GlyphField makeGlyphField(const GlyphInk& glyph, unsigned maps, int margin) {
    int minX = DRAWING_WIDTH, minY = DRAWING_HEIGHT, maxX = -1, maxY = -1;
    if (glyph.coverage.size() != static_cast<size_t>(DRAWING_WIDTH) * DRAWING_HEIGHT) return GlyphField{};
    const std::uint8_t* cover = glyph.coverage.data();
    for (int y = 0; y < DRAWING_HEIGHT; ++y) {
        const std::uint8_t* row = cover + static_cast<size_t>(y) * DRAWING_WIDTH;
        std::uint8_t most = 0;
        for (int x = 0; x < DRAWING_WIDTH; ++x) most = std::max(most, row[x]);
        if (most < INK_COVERAGE) continue;
        minY = std::min(minY, y);
        maxY = y;
        // The row is known to hold ink, so both scans stop without a bounds check.
        int x0 = 0, x1 = DRAWING_WIDTH - 1;
        while (row[x0] < INK_COVERAGE) ++x0;
        while (row[x1] < INK_COVERAGE) --x1;
        minX = std::min(minX, x0);
        maxX = std::max(maxX, x1);
    }
    GlyphField field;
    if (maxX < 0) return field;
    // Ink in columns 100 to 180 with margin 24 gives left 76 and width 205 − 76 = 129, so the last
    // column is 204.
    field.left = std::max(0, minX - margin);
    field.top = std::max(0, minY - margin);
    field.width = std::min(DRAWING_WIDTH, maxX + margin + 1) - field.left;
    field.height = std::min(DRAWING_HEIGHT, maxY + margin + 1) - field.top;
    const size_t count = static_cast<size_t>(field.width) * field.height;
    field.ink.assign(count, 0);
    // distanceTo measures towards non-zero pixels, so depth into the ink needs the complement as
    // its target.
    std::vector<std::uint8_t> off(count, 0);
    for (int y = 0; y < field.height; ++y)
        for (int x = 0; x < field.width; ++x) {
            const size_t i = static_cast<size_t>(y) * field.width + x;
            field.ink[i] = cover[static_cast<size_t>(field.top + y) * DRAWING_WIDTH + field.left + x] >= INK_COVERAGE ? 1 : 0;
            off[i] = field.ink[i] ? 0 : 1;
            field.inkPixels += field.ink[i];
        }
    // The rectangle reaches past the ink, so its border is off the ink and the distances
    // inside need nothing beyond it.
    if (maps & INSIDE) field.inside = distanceTo(off, field.width, field.height);
    if (maps & OUTSIDE) field.outside = distanceTo(field.ink, field.width, field.height);
    if (maps & SKELETON) {
        field.skeleton = thinToSkeleton(field.ink, field.width, field.height);
        pruneSpurs(field.skeleton, field.width, field.height, SPUR_LENGTH);
    }
    if ((maps & INSIDE) && (maps & SKELETON)) {
        std::vector<float> depths;
        for (size_t i = 0; i < count; ++i)
            if (field.skeleton[i]) depths.push_back(field.inside[i]);
        if (!depths.empty()) {
            // A full sort is not needed for one element. With an even count this takes the upper
            // middle: the third smallest of four.
            std::nth_element(depths.begin(), depths.begin() + static_cast<long>(depths.size() / 2), depths.end());
            field.strokeHalfWidth = depths[depths.size() / 2];
        }
    }
    return field;
}

} // namespace mojitan::curriculum
