/*
 * Builds one tile per kanji, arranges the tiles in a grid under a title and saves the sheet as a
 * PNG. In a tile, glyph and strokes share the same window coordinates, shifted by the area's
 * origin and scaled, which keeps them aligned. The layers go down in a fixed order, with the grey
 * glyph first, then strokes, tracer rings and the label. Line widths, dots and text stay the same
 * size at every scale.
 */
#include "tools/curriculum/output/stroke_order_sheet.h"

#include <algorithm>
#include <cmath>

#include "shared/files/cp932.h"
#include "tools/curriculum/glyph/glyph_ink.h"
#include "tools/curriculum/output/review_picture.h"

namespace mojitan::curriculum {

namespace {

// The writing area with a little room around it, in window pixels.
constexpr int AREA_LEFT = layout::WRITING_AREA_LEFT - 9, AREA_TOP = layout::WRITING_AREA_TOP - 9;
// The left edge moved out by 9, the right edge needs 9 more, and 1 is added because the right edge
// itself belongs to the area: 19 in all.
constexpr int AREA_WIDTH = layout::WRITING_AREA_RIGHT - layout::WRITING_AREA_LEFT + 19;
constexpr int AREA_HEIGHT = layout::WRITING_AREA_BOTTOM - layout::WRITING_AREA_TOP + 19;
constexpr int LABEL_HEIGHT = 20, GAP = 6, TITLE_HEIGHT = 44;

// Strokes in turn take these colours: distinct from one another and from the grey glyph.
const Rgb STROKE_COLOURS[] = {{220, 20, 60},  {0, 110, 220}, {0, 150, 60},  {230, 120, 0}, {140, 40, 180},
                              {0, 160, 170},  {190, 0, 120}, {120, 90, 0},  {60, 60, 220}, {200, 60, 0}};

Picture tileOf(const SheetKanji& k, double scale) {
    const GlyphInk glyph = renderModelGlyph(toCp932(k.kanji));
    const int w = static_cast<int>(std::lround(AREA_WIDTH * scale)), h = static_cast<int>(std::lround(AREA_HEIGHT * scale));
    Picture tile(w, h + LABEL_HEIGHT, Rgb{255, 255, 255});
    // The glyph in light grey, its coverage averaged down to the tile's scale.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The source columns this tile pixel stands for: at scale 0.5, x = 3 averages columns
            // 6 and 7. The max keeps at least one column when the scale is above 1.
            const int x0 = static_cast<int>(x / scale), x1 = std::max(x0 + 1, static_cast<int>((x + 1) / scale));
            const int y0 = static_cast<int>(y / scale), y1 = std::max(y0 + 1, static_cast<int>((y + 1) / scale));
            long sum = 0, n = 0;
            for (int yy = y0; yy < y1; ++yy)
                for (int xx = x0; xx < x1; ++xx, ++n)
                    sum += glyph.coverage[static_cast<size_t>(AREA_TOP + yy) * DRAWING_WIDTH + AREA_LEFT + xx];
            // The mean coverage serves as alpha, so full ink gives grey 175 and half coverage 215.
            tile.blend(x, y, Rgb{175, 175, 175}, n ? sum / (255.0 * n) : 0.0);
        }
    auto at = [&](double v, int origin) { return (v - origin) * scale; };
    // The pointer is followed unchecked, so every entry needs its loaded strokes.
    const KanjiStrokes& loaded = *k.loaded;
    for (int s = 1; s <= loaded.strokeCount; ++s) {
        // Stroke numbers start at 1; with ten colours, stroke 11 takes the first one again.
        const Rgb colour = STROKE_COLOURS[(s - 1) % std::size(STROKE_COLOURS)];
        const Polyline line = loadedStroke(loaded, s);
        if (line.empty()) continue;
        for (size_t i = 1; i < line.size(); ++i)
            tile.line(at(line[i - 1].x, AREA_LEFT), at(line[i - 1].y, AREA_TOP), at(line[i].x, AREA_LEFT),
                      at(line[i].y, AREA_TOP), 2.5, colour);
        // The arrowhead points along the last few pixels of the line.
        const Point2 end = line.back();
        // Used when no point lies far enough back. A stroke of a single point yields a zero
        // direction, for which arrowhead draws nothing.
        Point2 from = line[line.size() >= 2 ? line.size() - 2 : 0];
        // Walks back from the point before the last to the first one at least 6 window pixels from
        // the end, so that a tiny final segment does not twist the arrowhead. The decrement inside
        // the condition lets the unsigned index reach 0 and stop.
        for (size_t i = line.size() - 1; i-- > 0;)
            if (std::hypot(end.x - line[i].x, end.y - line[i].y) >= 6) {
                from = line[i];
                break;
            }
        tile.arrowhead(at(end.x, AREA_LEFT), at(end.y, AREA_TOP), end.x - from.x, end.y - from.y, 9, colour);
        const double sx = at(line.front().x, AREA_LEFT), sy = at(line.front().y, AREA_TOP);
        tile.disc(sx, sy, 4.0, colour);
        tile.text(static_cast<int>(sx) + 4, static_cast<int>(sy) - 15, std::to_string(s), colour);
        // A marked stroke gets a black bar 14 px below the top of its number, 11 px long for one
        // digit and 20 px for two.
        if (std::find(k.marked.begin(), k.marked.end(), s) != k.marked.end())
            tile.line(sx + 3, sy - 1, sx + 3 + 9.0 * std::to_string(s).size() + 2, sy - 1, 1.5, Rgb{0, 0, 0});
    }
    if (k.tracer) {
        for (const TracerPoints& t : *k.tracer) {
            for (const auto& [p, c] : {std::pair{t.press, Rgb{0, 170, 0}}, std::pair{t.release, Rgb{220, 0, 0}}}) {
                const double cx = at(p.x, AREA_LEFT), cy = at(p.y, AREA_TOP);
                // The ring is made of 24 short chords of 15 degrees each, with a radius of 5 tile
                // pixels.
                for (int a = 0; a < 24; ++a) {
                    const double t0 = a * M_PI / 12, t1 = (a + 1) * M_PI / 12;
                    tile.line(cx + 5 * std::cos(t0), cy + 5 * std::sin(t0), cx + 5 * std::cos(t1), cy + 5 * std::sin(t1), 1.2, c);
                }
            }
        }
    }
    std::string label = k.kanji;
    if (!k.marked.empty()) {
        label += " ";
        for (int s : k.marked) label += " " + std::to_string(s);
    }
    tile.text(3, h + 1, label, Rgb{0, 0, 0});
    return tile;
}

} // namespace

void writeStrokeOrderSheet(const std::filesystem::path& file, const std::string& title,
                           const std::vector<SheetKanji>& kanji, int columns, double scale) {
    // A short list gives a narrower sheet: 3 kanji with 10 columns asked for use 3. The lower
    // bound of 1 protects the divisions below from zero columns and from an empty list.
    columns = std::max(1, std::min<int>(columns, std::max<int>(1, static_cast<int>(kanji.size()))));
    std::vector<Picture> tiles;
    for (const SheetKanji& k : kanji) tiles.push_back(tileOf(k, scale));
    const int tileW = static_cast<int>(std::lround(AREA_WIDTH * scale));
    // Must be rounded the same way as in tileOf, or the tiles would not fit their grid places.
    const int tileH = static_cast<int>(std::lround(AREA_HEIGHT * scale)) + LABEL_HEIGHT;
    // Rounds up, so 23 tiles in 10 columns take 3 rows; an empty list still leaves room for one.
    const int rows = std::max(1, static_cast<int>((tiles.size() + columns - 1) / columns));
    // Wide enough for the title too: 9 px a byte of its text in the program's encoding, twice.
    const int titleWidth = 2 * GAP + 9 * 2 * static_cast<int>(toCp932(title).size());
    Picture sheet(std::max({columns * (tileW + GAP) + GAP, 400, titleWidth}), TITLE_HEIGHT + rows * (tileH + GAP) + GAP,
                  Rgb{205, 205, 205});
    sheet.text(GAP, 4, title, Rgb{0, 0, 0}, 2);
    // Fills row by row: in 10 columns, tile 12 lands in column 2 of row 1, both counted from 0.
    for (size_t t = 0; t < tiles.size(); ++t)
        sheet.paste(tiles[t], GAP + static_cast<int>(t % columns) * (tileW + GAP),
                    TITLE_HEIGHT + static_cast<int>(t / columns) * (tileH + GAP));
    sheet.writePng(file);
}

} // namespace mojitan::curriculum
