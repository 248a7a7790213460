#pragma once
// The stroke data judged as a child meets it: a tracer presses where the glyph's stroke
// starts and releases where it ends, in KanjiVG's order and direction, and the programs'
// own judging must pass with room to spare. Also the measure of a stroke that doubles back.
//
// The tracer presses and releases at the glyph's stroke ends as stroke_tips.h finds them from
// KanjiVG's stroke mapped onto the glyph (the fitting keeps them as FittedKanji::tracer).

#include <vector>

#include "shared/strokes/kanji_strokes.h"
#include "tools/curriculum/fitting/stroke_fitting.h"
#include "tools/curriculum/fitting/stroke_tips.h"
#include "tools/curriculum/sources/kanji_source.h"

namespace mojitan::curriculum {

// The programs' tolerances less the tracer's margin of 20 px.
constexpr double TRACER_MARGIN = 20.0;
constexpr double TRACER_START_LIMIT = layout::START_TOLERANCE - TRACER_MARGIN;  // 48
constexpr double TRACER_END_LIMIT = layout::END_TOLERANCE - TRACER_MARGIN;      // 40
// A press at the next stroke's start must fail where the two glyph starts lie this far apart.
constexpr double WRONG_ORDER_APART = layout::START_TOLERANCE + TRACER_MARGIN + 2.0;  // 90
// A stroke retraces when it runs back over its own course for longer than this beyond what
// KanjiVG's stroke itself retraces.
constexpr double RETRACE_LIMIT = 8.0;

// |a − b| in the programs' measure: the sum of the absolute differences.
double judgedDistance(Point2 a, Point2 b);

// The longest stretch (px of path) over which the line runs back along a part of itself
// it has already drawn, in the opposite direction.
double longestRetrace(const Polyline& line);
double pathLength(const Polyline& line);

// One stroke of the data against its tracer.
struct StrokeTrace {
    double startSum = 0, endSum = 0;  // press → first point, release → last point
    bool wrongOrderChecked = false;   // the next stroke's start lies WRONG_ORDER_APART away
    bool wrongOrderPasses = false;    // and a press there is (wrongly) accepted for this stroke
    double retrace = 0, sourceRetrace = 0;
    double length = 0, sourceLength = 0;
    bool startPasses() const { return startSum < TRACER_START_LIMIT; }
    bool endPasses() const { return endSum < TRACER_END_LIMIT; }
    bool retraces() const { return retrace > sourceRetrace + RETRACE_LIMIT; }
    bool passes() const { return startPasses() && endPasses() && !wrongOrderPasses && !retraces(); }
};

// Every stroke of the loaded data against the tracer points of its kanji (tracer[s − 1] for
// stroke s) and KanjiVG's mapped strokes (for the retrace and length figures; may be empty).
std::vector<StrokeTrace> judgeTracer(const KanjiStrokes& loaded, const std::vector<TracerPoints>& tracer,
                                    const std::vector<Polyline>& mapped);

// The strokes of a fit a child tracing correctly would fail, or that run back over themselves:
// the judge the fitting chooses its placements by (fitStrokes).
int strokesFailingTracer(const FittedKanji& fitted);

// The loaded points of stroke s (1-based) as a polyline.
Polyline loadedStroke(const KanjiStrokes& loaded, int s);

} // namespace mojitan::curriculum
