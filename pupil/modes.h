#pragma once
// The two modes and the run of one kanji in either: AutoPractice goes through a category
// and redoes every kanji with a wrong stroke until a pass is clean; ManualTest lets the pupil
// pick kanji one at a time and records each result on the class share.

#include "pupil/main_flow.h"

namespace mojitan::pupil {

[[noreturn]] void runAutoPractice(Pupil& pupil);
[[noreturn]] void runManualTest(Pupil& pupil);
// Loads kanji currentKanjiIndex, shows its example word until 読み is clicked, shows the
// reading, lets it be traced, praises and cleans up for the next kanji.
void runKanji(Pupil& pupil);

} // namespace mojitan::pupil
