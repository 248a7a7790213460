#pragma once
// Where two fitted strokes lie on the same ink in opposite directions at one's start: a
// start carried back along the ink has walked onto the neighbour it springs from and runs
// back up it (祭's ㇇ up its ノ, 口's ㇕ up the left side), or an end carried on has walked
// along the next stroke's opening (血's ノ along the ㇕'s top). The ink there belongs to the
// stroke whose KanjiVG course runs along it; the other gives the run up: its start moves to
// where it leaves the neighbour, or its end to where it came onto it. A stroke that leaves
// another in that one's own direction is a branch (木's sweep off its vertical) and stays.

#include <vector>

#include "tools/curriculum/sources/kanji_source.h"

namespace mojitan::curriculum {

// Runs shorter than this (px of path) are the edge of the stroke a start springs from.
constexpr double SHARED_RUN_MIN = 6.0;

// What was given up, per stroke: px cut from its start and from its end.
struct RunCut {
    double start = 0, end = 0;
};

// `paths` are the fitted courses (window pixels, in drawing order), `placed` KanjiVG's
// strokes as placed on the glyph, one per path. Cuts in place and returns what each lost.
std::vector<RunCut> withoutSharedRuns(std::vector<Polyline>& paths, const std::vector<Polyline>& placed);

} // namespace mojitan::curriculum
