#pragma once
// Tracing one kanji: each stroke in order, the press judged against its first point, the
// release against its last (and, under the strict rule, the drag against the stroke's course;
// see judging.h), a miss marked and repeated until the stroke passes.

#include <optional>

#include "pupil/judging.h"
#include "pupil/main_flow.h"

namespace mojitan::pupil {

void traceKanji(Pupil& pupil, Step step = Step::current());
// Wait for the press of stroke s and judge it against the start point.
bool checkStart(Pupil& pupil, int s, Step step = Step::current());
// Follow the drag until the release; (px, py) is then the release position.
void trackDrag(Pupil& pupil, int s, Step step = Step::current());
// Judge the release against the end point of stroke s.
bool checkEnd(Pupil& pupil, int s, Step step = Step::current());
void showMiss(Pupil& pupil, int s, Step step = Step::current());

// From the current start point towards (x, y): directionCode is set by directionFor, or kept
// where it gives nothing. Never waits and never reads the pointer.
void classifyDirection(Pupil& pupil, float x, float y, Step step = Step::current());
// The direction table: the code 1–8 of a target off the start's column, or nothing where no
// rule matches; on the start's column (no slope) the vertical movement alone, up (3) or down
// (7), and nothing on the start point itself.
std::optional<int> directionFor(float x0, float y0, float x, float y);

} // namespace mojitan::pupil
