#pragma once
// The correct stroke order, drawn over the mistake table: the kanji large, its strokes painted
// one per click, and the row of the stroke shown inverted, so the teacher sees at once how
// many pupils got that very stroke wrong.

#include "shared/screen/screen.h"
#include "teacher/mouse_waits.h"
#include "teacher/teacher_state.h"

namespace mojitan::teacher {

// Reads the kanji list again, takes the kanji from currentKanjiIndex, loads its strokes and
// steps through them, one press per stroke, then shows the stroke count until one more press.
// A missing list or stroke data file, or stroke data beyond its limits, fails.
void showCorrectOrder(Screen& screen, TeacherState& state, Step step = Step::current());

} // namespace mojitan::teacher
