#pragma once
// Both judging rules over a whole curriculum, traced by a wobbling hand (wobble_tracer.h):
//   - every stroke traced as taught, judged as itself;
//   - in every pair of neighbouring strokes, the later one traced when the earlier is asked;
//   - every stroke whose ends lie within END_TOLERANCE of each other traced backwards.
// Each case is traced a given number of times, each tracing with a seed of its own made from
// the kanji, the stroke and the case, so every figure is the same on every run and machine.
// Used by the simulation test (which holds the figures) and by build/bin/judging_simulation
// (which prints them for any number of tracings).

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "shared/strokes/kanji_strokes.h"

namespace mojitan::pupil::testing {

// A stroke whose ends lie closer than this (|dx| + |dy|) is not asked to be refused backwards.
constexpr float BACKWARDS_MIN_ENDS = 30;

struct CurriculumKanji {
    std::string utf8;
    KanjiStrokes strokes;
};

// Every kanji of every list of the curriculum folder, in list order.
std::vector<CurriculumKanji> loadCurriculum(const std::filesystem::path& folder);

// How many cases there were and how many each rule judged as wanted (passed when traced as
// taught, refused otherwise); reviewed: cases not held but listed as reviewed exceptions.
struct Tally {
    int cases = 0, part = 0, strict = 0, reviewed = 0;
};

struct Simulation {
    int tracingsPerCase = 0;
    int kanji = 0, strokes = 0, pairs = 0;
    // By the points alone, as the default rule sees them: pairs whose later stroke's first and
    // last points lie within the limits of the earlier's, the kanji holding such a pair, and
    // the strokes whose ends lie within the release limit of each other.
    int swappablePairs = 0, kanjiWithASwappablePair = 0, reversibleStrokes = 0;
    Tally asTaught, laterInPlace, backwards, shortBackwards;
    // Kanji in which some tracing of a later stroke in place of the earlier passed.
    int kanjiWithAWrongOrderPassing[2] = {0, 0};  // part, strict
    std::vector<std::string> exceptionsMet;       // "<kanji> <stroke> <case>: <reason>"
    std::vector<std::string> failures;            // cases not held and not reviewed
};

// `reviewed` maps "<kanji> <stroke> <case>" (case: as taught, later in place, backwards) to
// the reason it may fail.
Simulation simulate(const std::vector<CurriculumKanji>& curriculum, int tracingsPerCase,
                    const std::map<std::string, std::string>& reviewed = {});

// The figures as a short text.
std::string report(const Simulation& simulation);

} // namespace mojitan::pupil::testing
