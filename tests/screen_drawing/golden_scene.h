#pragma once
// The golden scene: the elements of the pupil's main screen that exercise every drawing
// operation (the model kanji at 20 × 20 in the program's typeface, text at every size, boxes,
// dash-dot lines, a filled ellipse, overlapping glyphs). The Linux build's drawing test writes
// it as snapshots/primitives.png; the Windows and the web build draw it too, and their
// pictures must be that one pixel for pixel.

#include "shared/screen/surface.h"

namespace mojitan::testing {

void drawGoldenScene(Surface& surface);

} // namespace mojitan::testing
