#pragma once
// The mistake table, the teacher program's main screen: one column per PC (1 … 40 from left
// to right), one row per stroke (1 at the bottom, 25 at the top); a cell in yellow marks a
// stroke traced wrongly, a column in light grey a PC without a result for this kanji, and
// the right edge counts the pupils per stroke.

#include "shared/screen/screen.h"
#include "teacher/mouse_waits.h"
#include "teacher/teacher_state.h"

namespace mojitan::teacher {

// Clears the window and draws everything of the table that does not depend on the records:
// title, kanji heading, the three buttons, bands, columns, rows and their numbers.
void drawTableFrame(Screen& screen, const TeacherState& state, Step step = Step::current());

// The column of PC n from pcHasNoResult and pcMistakes.
void drawPcColumn(Screen& screen, const TeacherState& state, int n, Step step = Step::current());

// The 25 totals at the right edge, 0 included.
void drawStrokeTotals(Screen& screen, const TeacherState& state, Step step = Step::current());

// The frame, then one aggregation pass with each PC's column drawn right after its read,
// then the totals. The totals start from what resetForNextPass left (zero).
void showMistakeTable(Screen& screen, TeacherState& state, Step step = Step::current());

} // namespace mojitan::teacher
