#pragma once
// A second judge of the stroke data, sharing no code with the fitting: it presses at
// KanjiVG's own start of every stroke and releases at KanjiVG's own end, brought onto the
// model glyph by one affine map per kanji that it fits itself, and judges with the programs'
// own limits (68 and 60). Where the fitting's tip search walks onto a neighbour's ink, the
// first tracer walks with it; this one does not.
//
// It also flags a stroke whose opening run lies along another stroke's course in the
// opposite direction: the data then starts on the neighbour's ink and runs back up it
// before the stroke's own ink begins. A stroke that leaves another in that one's own
// direction is a branch (木's sweep off its vertical) and is not flagged.
//
// Call judgeKanji per kanji (thread-safe), or judgeKanjiList for many.

#include <cstddef>
#include <string>
#include <vector>

#include "shared/strokes/kanji_strokes.h"
#include "tools/curriculum/glyph/glyph_ink.h"
#include "tools/curriculum/sources/kanji_source.h"

namespace mojitan::curriculum {

// The map from KanjiVG's 109 × 109 box onto window pixels: x' = a·x + b·y + c, y' = d·x + e·y + f.
struct AffineMap {
    double a = 1, b = 0, c = 0, d = 0, e = 1, f = 0;
    Point2 apply(Point2 p) const { return {a * p.x + b * p.y + c, d * p.x + e * p.y + f}; }
};

// An opening run shorter than this (px of path) along an opposed neighbour is not flagged:
// a stroke may start on the very edge of the one it springs from.
constexpr double RUN_BACK_MIN = 10.0;

struct JudgedStroke {
    Point2 press, release;         // KanjiVG's start and end, mapped
    double startSum = 0, endSum = 0;  // against the data's first and last point
    double runBack = 0;            // px of the opening run along another stroke, against it
    int runBackAlong = 0;          // that stroke (1-based), 0 when none
    bool startPasses() const;      // startSum < 68
    bool endPasses() const;        // endSum < 60
    bool runsBack() const { return runBack >= RUN_BACK_MIN; }
    bool passes() const { return startPasses() && endPasses() && !runsBack(); }
};

struct KanjiJudgement {
    AffineMap map;
    double fitResidual = 0;  // px, median distance of the mapped source to the glyph's centre line
    std::vector<JudgedStroke> strokes;  // per stroke of the data, in order
};

// `sourceStrokes` are KanjiVG's strokes in its box, in order; `loaded` is the data as the
// programs load it. Strokes beyond the shorter of the two are not judged.
KanjiJudgement judgeKanji(const GlyphInk& glyph, const std::vector<Polyline>& sourceStrokes,
                          const KanjiStrokes& loaded);

// Renders each glyph on the calling thread and judges on `threads` workers; result[i]
// belongs to kanjiUtf8[i], sourceStrokes[i] and loaded[i]. A glyph that cannot be rendered
// throws, as renderModelGlyph does.
std::vector<KanjiJudgement> judgeKanjiList(const std::vector<std::string>& kanjiUtf8,
                                           const std::vector<std::vector<Polyline>>& sourceStrokes,
                                           const std::vector<KanjiStrokes>& loaded, int threads = 2);

// The opening run of `stroke` (1-based) against every other stroke of `strokes`: how far,
// in px of path from its first point, it lies along another stroke's course in the opposite
// direction, and which stroke that is (0 when none).
struct RunBack {
    double length = 0;
    int along = 0;
};
RunBack openingRunBack(const std::vector<Polyline>& strokes, std::size_t stroke);

} // namespace mojitan::curriculum
