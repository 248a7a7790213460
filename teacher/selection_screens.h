#pragma once
// The three screens the teacher goes through once at start-up: the data drive, the category
// and the kanji (the kanji screen again after "別の漢字").

#include "shared/screen/screen.h"
#include "teacher/mouse_waits.h"
#include "teacher/selection_state.h"

namespace mojitan::teacher {

// Two rows of drive letters, A: … M: and N: … Z:; sets driveLetter. Letters are not checked
// for existence here: a missing drive shows at the first read of the records.
void chooseDataDrive(Screen& screen, SelectionState& state, Step step = Step::current());

// Reads "種類.txt" into categoryNames, drawing each name into its cell of the 2 × 8 grid,
// and sets categoryName to the cell picked. A list of more than 30 names fails with 9.
void chooseCategory(Screen& screen, SelectionState& state, Step step = Step::current());
// The same screen under another heading (CP932), for the practice-sheet program.
void chooseCategoryHeaded(Screen& screen, SelectionState& state, std::string_view cp932Heading,
                          Step step = Step::current());

// Reads the kanji list of categoryName into kanjiList and kanjiCount, drawing each kanji into
// its cell of the 7-column table. A list of more than 200 kanji fails with 9.
void showKanjiTable(Screen& screen, SelectionState& state, Step step = Step::current());

// Waits for a press on a filled cell of the kanji table; sets currentKanji and
// currentKanjiIndex.
void chooseKanji(Screen& screen, SelectionState& state, Step step = Step::current());

// The slot of the kanji whose table cell holds the point (302 ≤ x < 477, 105 ≤ y < 530, cells
// of 25 × 25), or 0 outside the table and on an empty cell.
int kanjiIndexAt(const SelectionState& state, int x, int y);
// Sets currentKanji and currentKanjiIndex to that slot of kanjiList.
void pickKanjiAt(SelectionState& state, int index);

} // namespace mojitan::teacher
