#pragma once
// Where KanjiVG's strokes go on the glyph before any stroke is fitted: a scale and offset
// per axis that bring the source centrelines onto the glyph's skeleton, for the whole kanji
// and again for its parts side by side or one above the other (typefaces proportion the
// parts of a kanji differently from the source).

#include <vector>

#include "tools/curriculum/glyph/glyph_field.h"
#include "tools/curriculum/sources/kanji_source.h"

namespace mojitan::curriculum {

// The source box of KanjiVG's coordinates, 109 × 109.
constexpr double SOURCE_BOX = 109.0;

// Scale and offset per axis, source box → window pixels.
struct AxisFit {
    double sx, tx, sy, ty;
    Point2 apply(Point2 p) const { return {sx * p.x + tx, sy * p.y + ty}; }
};

// How the parts are found and fitted.
struct PlacementChoice {
    // The parts are those beside the long last stroke that wraps round them (see
    // hasEnclosingStroke), not those side by side or one above the other.
    bool besideEnclosingStroke = false;
    // px: how far a part's fit looks for its skeleton at first (it narrows to 15 px); a
    // typeface that proportions a part quite differently needs more.
    double partReach = 15.0;
    // Whether the parts are fitted on their own at all, or the whole kanji's fit places all.
    bool byParts = true;
    // Whether the parts of the parts are fitted on their own too.
    bool innerParts = true;
    // Whether each stroke is then fitted on its own too (a stroke the typeface sets apart
    // from where its part puts it).
    bool strokeByStroke = false;
    // Whether a part's fit starts from its box matched to the box of the skeleton nearest it.
    bool partBoxes = false;
    // Whether the whole kanji's fit is warped in height so that a column of bars lands bar by
    // bar on the glyph's (instead of parts).
    bool barWarp = false;
};

// The glyph's skeleton as the placements look it up: its pixels, and per pixel of the field
// the nearest of them. Made once per glyph, for every placement tried. The field needs its
// skeleton.
struct SkeletonLookup {
    explicit SkeletonLookup(const GlyphField& field);
    const GlyphField& field;
    std::vector<int> nearest;     // field index of the nearest skeleton pixel, −1 when none
    std::vector<Point2> points;   // window pixels, row by row
};

// The fit of each source stroke (result[s] places sourceStrokes[s]).
std::vector<AxisFit> placeSourceStrokes(const SkeletonLookup& skeleton, const std::vector<Polyline>& sourceStrokes,
                                        PlacementChoice choice = {});

// Whether the kanji has no parts side by side or one above the other but for a long last
// stroke wrapping round them (辶's sweep, 廴's): its parts are then a guess, worth a try.
bool hasEnclosingStroke(const std::vector<Polyline>& sourceStrokes);

} // namespace mojitan::curriculum
