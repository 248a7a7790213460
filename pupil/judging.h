#pragma once
// Judging one press and one release of a stroke, under the rule the school has chosen.
//
// `Judging::Part`, every school's default: a press passes within START_TOLERANCE of the
// stroke's first point, a release within END_TOLERANCE of its last; the way between is free.
//
// `Judging::Strict` (judging = strict in the configuration) keeps those limits and also
// refuses what they let through when the pupil traces the wrong stroke or the right one
// backwards:
//   - a press clearly nearer (by STRICT_POINT_MARGIN) to the first point of a stroke still
//     to come than to the asked stroke's own, and likewise a release and the last points;
//   - a drag that did not pass every point of the stroke and marks between them, in order,
//     within STRICT_CORRIDOR (STRICT_END_CORRIDOR where the hand lets go), or that ended no
//     further along the stroke than it began (a stroke traced backwards; a stroke shorter
//     than the brush's width is a dab and has no direction to judge).
// Where two strokes start or end at the same place the points cannot tell them apart; the
// course then does.
//
// Everything here is a pure function of the stroke data and the pointer positions, so the
// curriculum-wide simulation in the tests judges with exactly the code the program runs.

#include <array>

#include "shared/layout.h"
#include "shared/settings/settings.h"
#include "shared/strokes/kanji_strokes.h"

namespace mojitan::pupil {

// How much nearer, in |dx| + |dy|, a press or release must lie to a stroke still to come than
// to the asked one before it counts as that stroke's. A hand aiming at the right point lands
// within this of it, so by the triangle rule no other point can beat the asked one by more.
constexpr float STRICT_POINT_MARGIN = 24.0f;
// How near (straight-line distance) the drag must come to each point of the stroke: the
// brush's width, which holds a hand's wobble around the course. Over the stroke's last 10
// pixels 10 more, for a hand that lets go a little short of the end or beyond it.
constexpr float STRICT_CORRIDOR = 2 * layout::BRUSH_RADIUS;
constexpr float STRICT_END_CORRIDOR = STRICT_CORRIDOR + 10.0f;

// |dx| + |dy| in single precision, as the judging measures.
inline float judgingDistance(float ax, float ay, float bx, float by) {
    const float dx = ax - bx, dy = ay - by;
    return (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy);
}

// The way a drag has gone along one stroke: how many of the stroke's marks (its points and
// places between them) it has reached, in order, and where along the stroke it began. Fed
// with the press and then every pointer position read; its size is fixed, so a drag of any
// length costs no more.
class DragCourse {
public:
    DragCourse() = default;
    // Starts at the press position on stroke s.
    DragCourse(const KanjiStrokes& strokes, int s, float pressX, float pressY);
    // The pointer's next position: the straight way from the last one is followed.
    void moveTo(float x, float y);
    // Every point reached in order, and the last position further along the stroke than the press.
    bool followsStroke() const;

private:
    // How far along the stroke (by its length, extended beyond both ends) lies the point
    // nearest to (x, y).
    float along(float x, float y) const;

    void placeMarks();

    // The places the drag must pass in order, each within its corridor.
    struct Mark {
        StrokePoint at;
        float corridor = 0;
    };
    static constexpr int MAX_MARKS = 160;
    static constexpr float MARK_SPACING = 8.0f;

    std::array<StrokePoint, MAX_POINTS_PER_STROKE> points_{};
    int pointCount_ = 0;
    float length_ = 0;  // of the stroke, point to point
    std::array<Mark, MAX_MARKS> marks_{};
    int markCount_ = 0;
    int reached_ = 0;  // marks passed so far
    StrokePoint last_{};
    float pressAlong_ = 0;
};

// The press at (px, py) when stroke s is asked; strokes before s are traced, those after not.
bool pressPasses(const KanjiStrokes& strokes, int s, float px, float py, Judging rule);
// The release at (px, py) ending the drag followed by `course` (the release is added to it).
bool releasePasses(const KanjiStrokes& strokes, int s, DragCourse course, float px, float py, Judging rule);

} // namespace mojitan::pupil
