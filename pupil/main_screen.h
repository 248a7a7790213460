#pragma once
// The main screen on which every kanji is practised, and its parts that other screens
// redraw: the writing area, the tries table, the arrow disc, the message bar and the two
// panels.

#include "pupil/main_flow.h"

namespace mojitan::pupil {

void drawMainScreen(Pupil& pupil, Step step = Step::current());
void drawMessageBar(Pupil& pupil, int colour, Step step = Step::current());
// The bar in its colour with a message at (x, 57), 1 × 1.
void showMessage(Pupil& pupil, int barColour, int textX, std::string_view cp932Text, int textColour,
                 Step step = Step::current());
void drawUsagePanel(Pupil& pupil, Step step = Step::current());
void drawExamplePanel(Pupil& pupil, Step step = Step::current());
void drawWritingArea(Pupil& pupil, Step step = Step::current());
// The tries table's rows without its header.
void drawTriesTable(Pupil& pupil, Step step = Step::current());
void drawArrowDisc(Pupil& pupil, Step step = Step::current());

// The tries table's row of stroke s.
constexpr int triesRowY(int s) { return 20 * s + 65; }

} // namespace mojitan::pupil
