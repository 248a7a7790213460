#pragma once
// A missed stroke as the report shows it: the model kanji as the pupil sees it (light grey,
// at its place and size on the pupil's screen), every stroke painted with the pupil's brush
// from the curriculum's stroke data, the missed one in red.

#include <source_location>
#include <string_view>

#include "shared/screen/surface.h"

namespace mojitan::report {

// The square of the picture that holds the model kanji and its painted strokes.
constexpr PixelRect MISSED_STROKE_AREA{190, 90, 569, 469};

// Draws on a white surface. Reads "漢字データ\<kanji>.txt" from the current folder (the
// curriculum); its failures are those of loadKanjiStrokes.
Surface missedStrokePicture(std::string_view cp932Kanji, int stroke,
                            std::source_location step = std::source_location::current());

} // namespace mojitan::report
