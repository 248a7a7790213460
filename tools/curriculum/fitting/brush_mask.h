#pragma once
// The pixels the stroke brush paints, as a mask over a glyph field: the same disc centres
// paintStroke produces, the same disc of radius 10 the programs' drawEllipse draws, without
// a whole drawing surface per try (the fitting paints each kanji many times).

#include <cstdint>
#include <vector>

#include "shared/strokes/kanji_strokes.h"
#include "tools/curriculum/glyph/glyph_field.h"
#include "tools/curriculum/sources/kanji_source.h"

namespace mojitan::curriculum {

// The disc offsets of the brush: (dx / 10.5)² + (dy / 10.5)² ≤ 1 around the rounded centre.
bool brushCovers(int dx, int dy);

// Adds the discs of stroke s of the loaded strokes to `mask` (field-sized, 1 = painted);
// discs reaching outside the field are clipped.
void paintStrokeMask(const KanjiStrokes& strokes, int s, const GlyphField& field, std::vector<std::uint8_t>& mask);

// The disc centres paintStroke would paint for one segment, in order.
std::vector<Point2> segmentDiscCentres(float xa, float ya, float xb, float yb);

// KanjiStrokes as loadKanjiStrokes would fill them from these polylines (coordinates as
// single-precision numbers of their one-decimal text).
KanjiStrokes toKanjiStrokes(const std::vector<Polyline>& strokes);

} // namespace mojitan::curriculum
