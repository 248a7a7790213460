#pragma once
// The build-up of a kanji: one picture per stroke, the strokes before it in grey and the
// stroke itself in black, painted with the programs' own brush (paintStroke and the
// screen's filled discs) into a drawing surface, so the paper shows exactly the pixels the
// screen paints for the same strokes. The pictures are the square of the drawing area around
// the model kanji that every painted pixel of the writing area falls in.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "shared/layout.h"
#include "shared/strokes/kanji_strokes.h"

namespace mojitan::print {

// The square around the model kanji's cell, centred on it, that holds the writing area and
// the brush's reach beyond it on every side.
struct BuildUpSquare {
    static constexpr int CENTRE_X = layout::MODEL_KANJI_X + layout::MODEL_KANJI_CELL / 2;
    static constexpr int CENTRE_Y = layout::MODEL_KANJI_Y + layout::MODEL_KANJI_CELL / 2;
    static constexpr int REACH = static_cast<int>(layout::BRUSH_RADIUS) + 1;
    static constexpr int HALF = REACH + std::max(std::max(CENTRE_X - layout::WRITING_AREA_LEFT,
                                                          layout::WRITING_AREA_RIGHT - CENTRE_X),
                                                 std::max(CENTRE_Y - layout::WRITING_AREA_TOP,
                                                          layout::WRITING_AREA_BOTTOM - CENTRE_Y));
    static constexpr int LEFT = CENTRE_X - HALF, TOP = CENTRE_Y - HALF;
    static constexpr int SIZE = 2 * HALF + 1;  // pixels LEFT … LEFT + SIZE − 1
};

// Grey levels of a picture: paper, the strokes so far, the new stroke.
constexpr std::uint8_t PAPER = 255, EARLIER_STROKE = 128, NEW_STROKE = 0;

// One stroke's picture: SIZE × SIZE grey levels, row by row from (LEFT, TOP).
using BuildUpPicture = std::vector<std::uint8_t>;

// The pictures of strokes 1 … strokeCount. Where the programs stop painting (the kanji ended
// inside a stroke of a damaged file), the later pictures add nothing new.
std::vector<BuildUpPicture> paintBuildUp(const KanjiStrokes& strokes);

} // namespace mojitan::print
