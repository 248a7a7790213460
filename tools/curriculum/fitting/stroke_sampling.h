#pragma once
// A fitted centreline turned into the few points of a stroke data line: 2–19 points, both
// ends kept, one decimal at most, chosen so that the programs' brush, which paints each
// segment from its left (or, when steep, its top) end in steps of one pixel, paints a closed
// band along the whole stroke.

#include <string>

#include "shared/layout.h"

#include "tools/curriculum/glyph/glyph_field.h"
#include "tools/curriculum/sources/kanji_source.h"

namespace mojitan::curriculum {

using layout::MAX_STROKE_POINTS;
using layout::MIN_STROKE_POINTS;

// Simplifies the dense centreline; the first and last points end up on the glyph's ink
// (moved inward along the line where rounding pushed them off). Empty when no point of the
// line lies on the ink.
Polyline sampleStroke(const Polyline& dense, const GlyphField& field);

// The coordinate rounded to one decimal, as written: "212.5", "300", "-3.5".
double roundCoordinate(double value);
std::string coordinateText(double value);

// Whether the brush, painting segment a → b, leaves no gap along it: discs at most
// `spacing` apart, the last within `reach` of the far end.
bool segmentPaintsClosed(Point2 a, Point2 b, double spacing = 3.0, double reach = 1.5);

} // namespace mojitan::curriculum
