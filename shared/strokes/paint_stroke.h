#pragma once
// Painting a traced stroke with the stroke brush: a filled disc of radius 10 in colour 0,
// repeated along every segment of the stroke at unit steps.

#include <functional>

#include "shared/layout.h"
#include "shared/strokes/kanji_strokes.h"

namespace mojitan {

using layout::BRUSH_COLOUR;
using layout::BRUSH_RADIUS;

// Draws one brush disc centred at (x, y); the programs pass their drawEllipse.
using BrushPainter = std::function<void(float x, float y)>;

enum class StrokePaint {
    STROKE_ENDED,  // the stroke's END_OF_STROKE marker was reached
    KANJI_ENDED,   // END_OF_KANJI stood where the next point was expected: end the kanji
};

// Paints stroke s of the loaded kanji. Never reads outside the storage, whatever the file
// held (strokes of one point, odd numbers of values, no marker before the last slot). The
// brush is called only where its disc can touch the 800 × 600 picture, with the same centres
// as a walk of the whole segment; the work is bounded by the picture for any float (huge,
// infinite or NaN coordinates included).
StrokePaint paintStroke(const KanjiStrokes& strokes, int s, const BrushPainter& brush);

} // namespace mojitan
