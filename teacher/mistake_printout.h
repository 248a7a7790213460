#pragma once
// The printout of the mistake table, transposed: one line per PC with "X" for each stroke
// traced wrongly and "O" for each traced right, then the pupils per stroke. 51 lines in fixed
// columns (a single-byte character one column, a double-byte one two): a 4-column row title,
// then stroke s in columns 3s + 1 and 3s + 2. One page on the default printer, no dialog.

#include "teacher/mouse_waits.h"
#include "teacher/printer_channel.h"
#include "teacher/teacher_state.h"

namespace mojitan::teacher {

// Loads the kanji's strokes for its stroke count, runs its own aggregation pass over the 40
// records while it prints, and ends the page with a form feed. Fails when there is no printer
// or the job is refused, or when the stroke data file is missing.
void printMistakeTable(TeacherState& state, PrinterChannel& printer, Step step = Step::current());

} // namespace mojitan::teacher
