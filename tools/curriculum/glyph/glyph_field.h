#pragma once
// The glyph as the fitting and the measuring see it: its ink over a rectangle around it,
// the distance maps into and out of the ink, and its pruned skeleton.

#include <cstdint>
#include <vector>

#include "shared/screen/typeface.h"
#include "tools/curriculum/glyph/glyph_ink.h"

namespace mojitan::curriculum {

// Ink is coverage of at least half: INK_COVERAGE of the typeface, as the programs' rules use it.

// Spurs of the skeleton shorter than the brush radius are outline noise, not strokes.
constexpr double SPUR_LENGTH = 10.0;

struct GlyphField {
    int left = 0, top = 0, width = 0, height = 0;  // the rectangle, in window pixels
    std::vector<std::uint8_t> ink;                 // 1 on ink pixels
    std::vector<float> inside;                     // distance to the nearest pixel off the ink (0 there)
    std::vector<float> outside;                    // distance to the nearest ink pixel (0 on the ink)
    std::vector<std::uint8_t> skeleton;            // pruned skeleton of the ink
    int inkPixels = 0;
    // Half the width of the glyph's strokes: the median depth of the skeleton into the ink
    // (0 without both maps). Limits of the fitting that are about ink width follow it.
    double strokeHalfWidth = 0;

    bool contains(int x, int y) const { return x >= left && y >= top && x < left + width && y < top + height; }
    size_t index(int x, int y) const { return static_cast<size_t>(y - top) * width + (x - left); }
    bool inkAt(int x, int y) const { return contains(x, y) && ink[index(x, y)]; }
    float insideAt(int x, int y) const { return contains(x, y) ? inside[index(x, y)] : 0.0f; }
    // Bilinear, for points between pixel centres.
    double insideAt(double x, double y) const;
};

// Which maps to make: each costs a pass over the field.
enum GlyphMaps : unsigned { INSIDE = 1, OUTSIDE = 2, SKELETON = 4, ALL_MAPS = 7 };

// The rectangle is the ink's bounding box widened by `margin` (clipped to the area); a glyph
// without ink gives an empty field. Maps not asked for stay empty.
GlyphField makeGlyphField(const GlyphInk& glyph, unsigned maps = ALL_MAPS, int margin = 24);

} // namespace mojitan::curriculum
