#pragma once
// Fitting the source centrelines onto the model kanji exactly as the programs draw it:
// text at (200, 100), 20 × 20, in the program typeface.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/curriculum/fitting/stroke_tips.h"
#include "tools/curriculum/glyph/glyph_ink.h"
#include "tools/curriculum/sources/kanji_source.h"

namespace mojitan::curriculum {

struct FittedKanji {
    bool ok = false;
    std::string problem;            // why not, when !ok
    std::vector<Polyline> strokes;  // window pixels, 2–19 points each, one decimal at most
    std::vector<Polyline> mapped;   // the source strokes placed on the glyph by the fit
    std::vector<TracerPoints> tracer;  // where a child presses and releases, per stroke
};

// Maps the source strokes (109 × 109 box, in order) onto the glyph: the placement of the
// whole kanji and its parts (source_placement.h), every stroke pulled onto the glyph's own
// stroke (ridge_fit.h), its start and end put at the glyph's tips of KanjiVG's stroke
// (stroke_tips.h), then sampled into 2–19 points. Order, number and direction of strokes stay
// the source's. Also gives the tracer's points of every stroke (stroke_tips.h). A kanji is
// placed in several ways (PlacementChoice) until one paints 99% of the glyph's skeleton with
// no stroke failing; of those tried, the one painting most of the skeleton without more
// strokes failing is kept. `strokesFailing` judges each placement's fit: the checks' tracer
// (strokesFailingTracer in checks/stroke_tracer.h), which the fitting itself does not know.
// Thread-safe when `strokesFailing` is.
using FailingStrokes = std::function<int(const FittedKanji&)>;
FittedKanji fitStrokes(const GlyphInk& glyph, const std::vector<Polyline>& sourceStrokes,
                       const FailingStrokes& strokesFailing);

// Fits many kanji: renders each glyph on the calling thread (the typeface is not
// thread-safe) and fits on `threads` workers. result[i] belongs to sources[i]; a kanji the
// typeface lacks, or without strokes, comes back !ok with its problem.
std::vector<FittedKanji> fitKanjiList(const std::vector<KanjiSource>& sources, const FailingStrokes& strokesFailing,
                                      int threads = 2);

// The lines of the stroke data file for the fitted strokes, without line ends: one stroke per
// line, "x,y,x,y,…,*", each coordinate with at most one decimal ("212.5", "300").
std::vector<std::string> strokeLines(const FittedKanji& fitted);

} // namespace mojitan::curriculum
