#include "pupil/trail.h"

#include <algorithm>
#include <cmath>

#include "shared/layout.h"

namespace mojitan::pupil {

namespace {

// A dot of the line, left out where it would cross the writing area's edge.
void dot(Screen& screen, double x, double y, Step step) {
    const double inset = TRAIL_RADIUS + 1;
    if (x < layout::WRITING_AREA_LEFT + inset || x > layout::WRITING_AREA_RIGHT - inset ||
        y < layout::WRITING_AREA_TOP + inset || y > layout::WRITING_AREA_BOTTOM - inset)
        return;
    screen.drawEllipse(x, y, TRAIL_RADIUS, 1, TRAIL_COLOUR, Fill::FILLED, DrawOp::COPY, step);
}

} // namespace

void beginTrail(Pupil& pupil, float x, float y, Step step) {
    if (!pupil.trail) return;
    TrailState& trail = pupil.state.trail;
    trail.kept = pupil.screen.copyArea(layout::WRITING_AREA_LEFT, layout::WRITING_AREA_TOP, layout::WRITING_AREA_RIGHT,
                                       layout::WRITING_AREA_BOTTOM, step);
    trail.drawn = true;
    trail.lastX = x;
    trail.lastY = y;
    dot(pupil.screen, x, y, step);
}

void extendTrail(Pupil& pupil, float x, float y, Step step) {
    TrailState& trail = pupil.state.trail;
    if (!pupil.trail || !trail.drawn || (x == trail.lastX && y == trail.lastY)) return;
    // Dots a radius apart make a line without gaps, however far the pointer went between two
    // readings.
    const double dx = x - trail.lastX, dy = y - trail.lastY;
    const int steps = std::max(1, static_cast<int>(std::ceil(std::hypot(dx, dy) / TRAIL_RADIUS)));
    for (int i = 1; i <= steps; ++i)
        dot(pupil.screen, trail.lastX + dx * i / steps, trail.lastY + dy * i / steps, step);
    trail.lastX = x;
    trail.lastY = y;
}

void clearTrail(Pupil& pupil, Step step) {
    TrailState& trail = pupil.state.trail;
    if (!trail.drawn) return;
    trail.drawn = false;
    pupil.screen.showImage(trail.kept, layout::WRITING_AREA_LEFT, layout::WRITING_AREA_TOP, step);
}

} // namespace mojitan::pupil
