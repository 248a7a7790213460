#pragma once
// What guides the pupil while a kanji is traced: the model kanji, the painting of a traced
// stroke, the direction box with its arrows and the counting word of the stroke dragged.

#include "pupil/main_flow.h"
#include "shared/strokes/paint_stroke.h"

namespace mojitan::pupil {

// The counting word shown while stroke n (1–25) is dragged; CP932.
const std::string& countingWord(int n);

void drawModelKanji(Pupil& pupil, Step step = Step::current());
// Paints stroke s of the loaded kanji over the model in the brush colour.
StrokePaint paintTracedStroke(Pupil& pupil, int s, Step step = Step::current());
void drawDirectionBox(Pupil& pupil, int directionCode, Step step = Step::current());
void drawCountingWord(Pupil& pupil, int s, Step step = Step::current());

} // namespace mojitan::pupil
