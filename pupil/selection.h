#pragma once
// Choosing what to practise: the category screen (names from 種類.txt), the kanji table of
// the main screen (the category's kanji list) and, in ManualTest, the pick of a kanji in it.

#include "pupil/main_flow.h"

namespace mojitan::pupil {

void runCategoryScreen(Pupil& pupil, Step step = Step::current());
void loadAndDrawKanjiTable(Pupil& pupil, Step step = Step::current());
// Waits for a press on a filled cell of the kanji table; sets currentKanji, circles it and
// returns its index.
int pickKanji(Pupil& pupil, Step step = Step::current());
// The circle around entry k of the kanji table.
void markKanjiDone(Pupil& pupil, int k, Step step = Step::current());

// Entry n of the kanji table: column 1–7, row 0–16.
constexpr int kanjiColumn(int n) { return n % 7 == 0 ? 7 : n % 7; }
constexpr int kanjiRow(int n) { return (n - 1) / 7; }

} // namespace mojitan::pupil
