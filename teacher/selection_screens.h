#pragma once
// The three screens the teacher goes through once at start-up: the data drive, the category
// and the kanji (the kanji screen again after "別の漢字").

#include "shared/screen/screen.h"
#include "teacher/mouse_waits.h"
#include "teacher/teacher_state.h"

namespace mojitan::teacher {

// Two rows of drive letters, A: … M: and N: … Z:; sets driveLetter. Letters are not checked
// for existence here: a missing drive shows at the first read of the records.
void chooseDataDrive(Screen& screen, TeacherState& state, Step step = Step::current());

// Reads "種類.txt" into categoryNames, drawing each name into its cell of the 2 × 8 grid,
// and sets categoryName to the cell picked. A list of more than 30 names fails with 9.
void chooseCategory(Screen& screen, TeacherState& state, Step step = Step::current());

// Reads the kanji list of categoryName into kanjiList and kanjiCount, drawing each kanji into
// its cell of the 7-column table. A list of more than 200 kanji fails with 9.
void showKanjiTable(Screen& screen, TeacherState& state, Step step = Step::current());

// Waits for a press on a filled cell of the kanji table; sets currentKanji and
// currentKanjiIndex.
void chooseKanji(Screen& screen, TeacherState& state, Step step = Step::current());

} // namespace mojitan::teacher
