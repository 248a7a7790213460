#pragma once
// Fitting the source centrelines onto the model kanji exactly as the programs draw it:
// text at (200, 100), 20 × 20, in the program typeface.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/curriculum/kanji_source.h"

namespace mojitan::curriculum {

// Glyph coverage over the whole 800 × 600 drawing area; ink = coverage of 50% or more.
struct GlyphInk {
    std::vector<std::uint8_t> coverage;  // 800 × 600, row-major
    bool ink(int x, int y) const;
};

struct FittedKanji {
    bool ok = false;
    std::string problem;            // why not, when !ok
    std::vector<Polyline> strokes;  // window pixels, 2–19 points each, one decimal at most
};

FittedKanji fitStrokes(const GlyphInk& glyph, const std::vector<Polyline>& sourceStrokes);

} // namespace mojitan::curriculum
