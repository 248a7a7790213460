#pragma once
// A pupil's hand tracing a stroke, for the judging tests: the pointer positions read from the
// press to the release while the hand follows a course (the stroke's points, or any other
// list of points) with a wobble around it, and stops a little short of its end or a little
// beyond it. Deterministic: the same seed gives the same tracing on every machine.

#include <cstdint>
#include <vector>

#include "pupil/judging.h"
#include "shared/strokes/kanji_strokes.h"

namespace mojitan::pupil::testing {

struct HandWobble {
    float amplitude = 12;   // the hand strays up to this far from the course, in x and in y
    float wavelength = 80;  // along this much of the course the stray changes from one value to the next
    float endChange = 6;    // the release lands up to this much short of the end or beyond it
    float sampleStep = 4;   // pointer readings this far apart along the course
};

// The pointer positions, whole pixels, of one tracing along the course: the first is the
// press, the last the release.
std::vector<StrokePoint> traceWithWobble(const std::vector<StrokePoint>& course, std::uint32_t seed,
                                         const HandWobble& hand = {});

// Stroke s's points in order, or reversed (the course of the stroke traced backwards).
std::vector<StrokePoint> strokeCourse(const KanjiStrokes& strokes, int s, bool reversed = false);

} // namespace mojitan::pupil::testing

namespace mojitan::pupil::testing {

enum class Verdict { PASSED, PRESS_REFUSED, RELEASE_REFUSED };

// Judges the pointer readings of one tracing when stroke s is asked, with the calls the
// program makes in the same order: the press, then the drag, then the release.
Verdict judgeReadings(const KanjiStrokes& strokes, int s, const std::vector<StrokePoint>& readings, Judging rule);

} // namespace mojitan::pupil::testing
