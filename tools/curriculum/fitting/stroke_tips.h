#pragma once
// Where a glyph's stroke starts and ends: KanjiVG's stroke, mapped onto the glyph, gives
// the place and the direction; the glyph's own ink gives the tip. An end is carried from the
// mapped end along the ink in the stroke's direction until the ink runs out, never turning
// far from that direction (that would be another stroke's ink); a start the same way
// backwards. The fitting ends its strokes here, and the tracer presses and releases here.

#include <cstdint>
#include <optional>
#include <vector>

#include "tools/curriculum/glyph/glyph_field.h"
#include "tools/curriculum/sources/kanji_source.h"

namespace mojitan::curriculum {

// Which stroke's mapped course runs nearest to each pixel, and its direction there: a walk
// that comes to run along another stroke's course has left its own stroke.
struct CourseOwners {
    static constexpr double REACH = 8.0;  // px either side of a course
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<int> stroke;       // −1: no course within REACH
    std::vector<Point2> tangent;
    std::vector<float> distance;
    // Per pixel, a bit for each stroke whose fitted course runs close by (empty: not known).
    std::vector<std::uint32_t> fitted;
    // Whether at p the nearest course is another's than `own` and runs along `direction`.
    bool alongOther(Point2 p, Point2 direction, int own) const;
    // Whether at p the nearest course is another's than `own`, closer than `within` px.
    bool onOther(Point2 p, int own, double within) const;
    // Whether another stroke than `own` has been fitted through p.
    bool fittedOther(Point2 p, int own) const;
};
// `fitted`, when given, holds the same per-pixel bits over the field as fitted strokes claim it.
CourseOwners courseOwners(const GlyphField& field, const std::vector<Polyline>& mapped,
                          std::vector<std::uint32_t> fitted = {});

struct StrokeTip {
    Point2 tip;                 // the last ink of the stroke
    std::vector<Point2> walk;   // from where the mapped course last lies on the ink out to the tip
};

// The tip at the end of `course` (its last point); the field needs its INSIDE map.
// With `owners`, the walk stops where it would run along another stroke than `own`.
// At an end (`isEnd`, not a start carried backwards), a walk that stops early is tried again
// a little aside, and over the glyph's skeleton straight on across a crossing stroke, where
// the glyph's stroke runs at a slant to KanjiVG's or on past it (the rising stroke of 扌
// past the vertical); a start is not, as there the ink aside is mostly the stroke it springs
// from. At a start (`isStart`: the course runs backwards from the stroke's first point) the
// walk is never carried back onto another stroke's fitted course.
StrokeTip strokeTip(const GlyphField& field, const Polyline& course, const CourseOwners* owners = nullptr,
                    int own = -1, bool isEnd = false, bool isStart = false);

// The walk out of `from` along `direction` over the ink to its tip (the first point is
// `from`): each step goes where the ink is deepest within a modest turn, and the walk stops
// where the ink ends, after `reach` px, or once it has turned far from `direction`.
// With offOthers, a walk that has left the other strokes' fitted courses stops where it would
// come onto one again.
std::vector<Point2> walkToTip(const GlyphField& field, Point2 from, Point2 direction, double reach = 60.0,
                              const CourseOwners* owners = nullptr, int own = -1, bool offOthers = false);

// Where a child tracing correctly presses and releases for one stroke: the glyph's tips of
// KanjiVG's stroke, its start carried backwards. The fitting keeps them with its strokes
// for the tracer that judges the data.
struct TracerPoints {
    Point2 press, release;
};

// `mapped` is all the kanji's mapped strokes, `s` the stroke's index; the field needs its INSIDE map.
TracerPoints tracerPoints(const GlyphField& field, const std::vector<Polyline>& mapped, size_t s,
                          const CourseOwners& owners);

// A stroke's fitted course `path` (on the glyph's ridge, in drawing order) with both ends
// put at the glyph's tips of KanjiVG's stroke `mapped`: the path is cut where it passes the
// last point of the mapped course on the ink and goes on along the walk out to the tip,
// stopping a brush radius short of it, so the brush reaches the tip without spilling past.
// The start likewise, backwards. Where the path's own end, carried out to its tip, lies close
// to that tip, the path's tip is taken instead: the path follows the glyph's ridge, hooks
// and sweeps included, more closely than the mapped course does.
Polyline endAtGlyphTips(const GlyphField& field, const Polyline& path, const Polyline& mapped,
                        const CourseOwners* owners = nullptr, int own = -1);

// The path without short excursions that go out and come back to where they left (a spike
// into a corner's point, a kink where two pieces of a fit meet), and without an end that
// turns back over the path: a stroke never runs back over itself. Excursions of up to
// `reach` px of path are cut.
Polyline withoutExcursions(const Polyline& path, double reach = 30.0);

} // namespace mojitan::curriculum
