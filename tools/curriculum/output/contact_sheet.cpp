// The contact sheet for reviewing the fit: the writing area of each kanji as the pupil sees
// it after tracing, made readable: glyph in grey, the painted band see-through, the misses
// marked and the strokes numbered at their start points.
#include "tools/curriculum/output/contact_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "shared/files/cp932.h"
#include "shared/screen/surface.h"
#include "shared/screen/typeface.h"
#include "shared/strokes/paint_stroke.h"
#include "tools/curriculum/checks/quality.h"
#include "tools/curriculum/fitting/brush_mask.h"
#include "tools/curriculum/glyph/glyph_field.h"
#include "tools/curriculum/glyph/glyph_ink.h"
#include "tools/curriculum/output/review_picture.h"

namespace mojitan::curriculum {

namespace {

// The writing area with a little room around it.
constexpr int AREA_LEFT = layout::WRITING_AREA_LEFT - 9, AREA_TOP = layout::WRITING_AREA_TOP - 9;
// The area starts 9 pixels left of the writing area, so 19 more than the difference of the edges
// makes its last column RIGHT + 9. In height, 21 more makes the last row BOTTOM + 11, a little
// more room below than above.
constexpr int AREA_WIDTH = layout::WRITING_AREA_RIGHT - layout::WRITING_AREA_LEFT + 19;
constexpr int AREA_HEIGHT = layout::WRITING_AREA_BOTTOM - layout::WRITING_AREA_TOP + 21;
// The strip under each picture that holds the line of figures.
constexpr int LABEL_HEIGHT = 22;
constexpr int GAP = 6;

// Renders the glyph anew and makes all its maps, since the colours need both the distance to the
// ink and the skeleton. The layers are painted from the bottom up: glyph, band, skeleton, then the
// stroke marks after shrinking.
Picture tileOf(const KanjiQuality& q, const KanjiStrokes& loaded, double scale) {
    const GlyphInk glyph = renderModelGlyph(toCp932(q.kanji));
    const GlyphField field = makeGlyphField(glyph);
    std::vector<std::uint8_t> painted(static_cast<size_t>(field.width) * field.height, 0);
    // Strokes count from 1. They all paint into one mask, which is indexed like the field, so
    // overlapping strokes count once.
    for (int s = 1; s <= loaded.strokeCount; ++s) paintStrokeMask(loaded, s, field, painted);

    // Full size first, then shrunk by averaging.
    Picture full(AREA_WIDTH, AREA_HEIGHT, Rgb{255, 255, 255});
    for (int y = 0; y < AREA_HEIGHT; ++y)
        for (int x = 0; x < AREA_WIDTH; ++x) {
            // From tile to window coordinates. The coverage lookup has no bounds check, so the
            // whole tile area must lie inside the drawing area.
            const int wx = AREA_LEFT + x, wy = AREA_TOP + y;
            const int cover = glyph.coverage[static_cast<size_t>(wy) * DRAWING_WIDTH + wx];
            full.blend(x, y, Rgb{110, 110, 110}, cover / 255.0);
            // The mask and the maps exist just inside the field's rectangle, and index() is
            // meaningless outside it.
            if (!field.contains(wx, wy)) continue;
            const size_t i = field.index(wx, wy);
            // Paint up to OFF_INK_DISTANCE from the ink still gets the blue of a good band. Blue
            // is weak enough to let the glyph show, while orange nearly covers it.
            if (painted[i])
                full.blend(x, y, field.outside[i] > OFF_INK_DISTANCE ? Rgb{255, 140, 0} : Rgb{40, 110, 255},
                           field.outside[i] > OFF_INK_DISTANCE ? 0.8 : 0.45);
            // Drawn last and opaque, so the band cannot hide it: dark blue where the brush passed,
            // red where it missed.
            if (field.skeleton[i]) full.blend(x, y, painted[i] ? Rgb{0, 40, 140} : Rgb{230, 0, 0}, 1.0);
        }
    const int w = std::max(1, static_cast<int>(std::lround(AREA_WIDTH * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(AREA_HEIGHT * scale)));
    Picture tile(w, h + LABEL_HEIGHT, Rgb{255, 255, 255});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Each tile pixel averages the block of source pixels it covers: at scale 0.5, x = 3
            // takes columns 6 and 7. When enlarging, the block could be empty: at scale 2, x = 2
            // gives 1 for both ends, and max makes the second 2, so column 1 is read.
            const int x0 = static_cast<int>(x / scale), x1 = std::max(x0 + 1, static_cast<int>((x + 1) / scale));
            const int y0 = static_cast<int>(y / scale), y1 = std::max(y0 + 1, static_cast<int>((y + 1) / scale));
            long r = 0, g = 0, b = 0, n = 0;
            for (int yy = y0; yy < std::min(y1, AREA_HEIGHT); ++yy)
                for (int xx = x0; xx < std::min(x1, AREA_WIDTH); ++xx) {
                    const Rgb p = full.at(xx, yy);
                    r += p.r, g += p.g, b += p.b, ++n;
                }
            if (n) tile.at(x, y) = {static_cast<std::uint8_t>(r / n), static_cast<std::uint8_t>(g / n),
                                    static_cast<std::uint8_t>(b / n)};
        }
    // Start points and stroke numbers on top, at the tile's scale so they stay legible.
    for (int s = 1; s <= loaded.strokeCount; ++s) {
        const StrokePoint a = loaded.points[static_cast<size_t>(s)][1];
        const StrokePoint e = loaded.endPoints[static_cast<size_t>(s)];
        const double ax = (a.x - AREA_LEFT) * scale, ay = (a.y - AREA_TOP) * scale;
        // The end mark is smaller and drawn before the start mark, so where the two meet the red
        // start stays visible.
        tile.disc((e.x - AREA_LEFT) * scale, (e.y - AREA_TOP) * scale, 2.0, Rgb{0, 150, 0});
        tile.disc(ax, ay, 3.0, Rgb{220, 0, 0});
        tile.text(static_cast<int>(ax) + 3, static_cast<int>(ay) - 17, std::to_string(s), Rgb{200, 0, 0});
    }
    char figures[64];
    // Both figures are shares turned into percent: 0.987 prints as 98.7%. The coverage comes
    // first, then the paint off the ink.
    std::snprintf(figures, sizeof figures, " %.1f%% %.1f%%", q.coverage() * 100, q.offInk() * 100);
    std::string label = q.kanji + figures;
    if (q.strokeEndsOffInk) label += " ends!" ;
    tile.text(2, h + 2, label, Rgb{0, 0, 0});
    return tile;
}

} // namespace

// Builds all the tiles in memory first, then lays them out row by row in the order of which. An
// index may occur twice and then gets two tiles.
void writeContactSheet(const std::filesystem::path& file, const std::vector<KanjiQuality>& qualities,
                       const std::vector<KanjiStrokes>& loaded, const std::vector<std::size_t>& which, int columns,
                       double scale) {
    if (qualities.size() != loaded.size()) throw std::invalid_argument("one loaded stroke set per kanji");
    columns = std::max(1, columns);
    std::vector<Picture> tiles;
    for (std::size_t i : which) {
        if (i >= qualities.size()) throw std::invalid_argument("kanji index beyond the list");
        tiles.push_back(tileOf(qualities[i], loaded[i], scale));
    }
    // The tile size depends on the scale alone, so the first tile gives the size of all. With no
    // tiles, a 1 × 1 cell stands in and a small grey sheet is still written.
    const int tileW = tiles.empty() ? 1 : tiles.front().width, tileH = tiles.empty() ? 1 : tiles.front().height;
    const int cols = std::min<int>(columns, std::max<int>(1, static_cast<int>(tiles.size())));
    // Rounds up: 10 tiles in 8 columns give (10 + 7) / 8 = 2 rows.
    const int rows = std::max(1, static_cast<int>((tiles.size() + cols - 1) / cols));
    Picture sheet(cols * (tileW + GAP) + GAP, rows * (tileH + GAP) + GAP, Rgb{200, 200, 200});
    for (size_t t = 0; t < tiles.size(); ++t) {
        // With 8 columns, tile 9 goes to column 1 of row 1. The leading GAP leaves the same border
        // at the sheet's edge as between tiles.
        const int ox = GAP + static_cast<int>(t % cols) * (tileW + GAP);
        const int oy = GAP + static_cast<int>(t / cols) * (tileH + GAP);
        for (int y = 0; y < tileH; ++y)
            for (int x = 0; x < tileW; ++x) sheet.at(ox + x, oy + y) = tiles[t].at(x, y);
    }
    sheet.writePng(file);
}

} // namespace mojitan::curriculum
