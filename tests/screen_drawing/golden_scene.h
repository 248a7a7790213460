#pragma once
// The golden scene: the elements of the pupil's main screen that exercise every drawing
// operation (the model kanji at 20 × 20 in the program's typeface, text at every size, boxes,
// dash-dot lines, a filled ellipse, overlapping glyphs). The Linux build's drawing test writes
// it as snapshots/primitives.png; the Windows and the web build draw it too, and their
// pictures must be that one pixel for pixel.

#include "shared/screen/surface.h"

namespace mojitan::testing {

void drawGoldenScene(Surface& surface);

// What the golden scene leaves out, for the builds' comparisons: every palette colour, XOR
// boxes and ellipses over what lies beneath (and a box drawn twice, which restores it), outline
// ellipses of several aspects, solid and dash-dot lines in every direction, text at several
// magnifications and in every colour, an image shown at fractional positions, and drawing
// clipped at every edge of the area. Its text keeps to the characters the pages draw (their
// typeface is cut down to those: web/typeface_characters.py).
void drawOperationsScene(Surface& surface);

} // namespace mojitan::testing
