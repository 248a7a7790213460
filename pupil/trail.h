#pragma once
// The line a pupil draws, kept on the screen while the pointer is down (trail = on in this
// PC's settings): the writing area's picture is kept at the press, the line drawn over it as
// the pointer moves, and the kept picture put back when the stroke is judged, before the
// painted stroke of a good one or with the mark of a miss. Off, none of this draws or reads
// anything: the drag leaves no ink, as it always has.

#include "pupil/main_flow.h"

namespace mojitan::pupil {

// The line's look: a pencil's width in colour 3 (blue), apart from the painted strokes'
// black and the model's grey.
constexpr double TRAIL_RADIUS = 3;
constexpr int TRAIL_COLOUR = 3;

// The drag begins at (x, y): the writing area is kept and the line starts there.
void beginTrail(Pupil& pupil, float x, float y, Step step = Step::current());
// The pointer has moved on to (x, y): the line follows it, inside the writing area.
void extendTrail(Pupil& pupil, float x, float y, Step step = Step::current());
// The stroke is judged: the line goes and the writing area is as it was at the press.
void clearTrail(Pupil& pupil, Step step = Step::current());

} // namespace mojitan::pupil
