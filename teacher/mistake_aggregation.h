#pragma once
// Counting the recorded mistakes of one kanji: every pass reads the files 1.dat … 40.dat of
// the class share afresh (no cache, so a click shows the latest results), keeps the records
// of the current kanji, turns their masks into per-stroke flags and counts the pupils per
// stroke.
//
// A pass:  resetTotals; for each PC: readPcRecord, match → decodePcMistakes (else no result),
//          show the PC, resetPc; then show strokeTotals. runPass is the loop over the PCs.

#include <cstdint>
#include <functional>
#include <string>

#include "teacher/mouse_waits.h"
#include "teacher/teacher_state.h"

namespace mojitan::teacher {

// "<driveLetter>:\mjtn\<pc>.dat" (CP932), the number without blank or leading zeros.
std::string recordPathFor(const TeacherState& state, int pc);

// Reads record 1 of the PC's file into maskBytes and kanjiField: two zero bytes in the kanji
// field when the file holds no complete record. A missing file is created empty; a missing
// folder is created and the read tried once more. Never writes to an existing file.
void readPcRecord(TeacherState& state, int pc, Step step = Step::current());

// Whether the record read is one of currentKanji, byte for byte.
bool recordIsForCurrentKanji(const TeacherState& state);

// Sets pcMistakes of strokes 1–24 from the mask bytes, those up to countedStrokes only, and
// adds pcMistakes to strokeTotals. Returns the strokes beyond countedStrokes the mask flags
// (bit s for stroke s), which count nowhere.
std::uint32_t decodePcMistakes(TeacherState& state);

// countedStrokes for currentKanji: its stroke count from its stroke file, or all a record
// holds when the file cannot be read (the correct order view reports that failure).
void countStrokesOfCurrentKanji(TeacherState& state);

void resetPc(TeacherState& state);
void resetTotals(TeacherState& state);

// Reads PCs 1 … 40, side by side (concurrent_reads.h), and shows them in order: as soon as a
// PC's read is in and the PCs before it are shown, showPc(pc) sees that PC's pcHasNoResult
// and pcMistakes, then resetPc clears them for the next. A failed read ends the pass at that
// PC, after the PCs before it were shown, as a pass one file after another would. A record
// flagging strokes the kanji does not have is noted on stderr (the program's log), once.
void runPass(TeacherState& state, const std::function<void(int pc)>& showPc, Step step = Step::current());

} // namespace mojitan::teacher
