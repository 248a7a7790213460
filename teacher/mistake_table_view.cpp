// Drawing the mistake table and filling it from one aggregation pass.
#include "teacher/mistake_table_view.h"

#include "shared/files/cp932.h"
#include "shared/files/numbers.h"
#include "teacher/mistake_aggregation.h"

namespace mojitan::teacher {

namespace {

// Row band of stroke s: its ruled line at y = 550 − 20s.
constexpr int rowTop(int s) { return 550 - 20 * s; }

} // namespace

// Paints from back to front, since later drawing covers earlier: background, buttons and bands
// first, then grid lines, then the numbers. Needs currentKanji set; the records play no part.
void drawTableFrame(Screen& screen, const TeacherState& state, Step step) {
    static const std::string TITLE = "まちがえやすい筆順調べ　　　　　　左クリック：最新"_sj;
    static const std::string OPEN = "「"_sj, CLOSE = "」"_sj;
    static const std::string CORRECT_ORDER = "正しい筆順"_sj, OTHER_KANJI = "別の漢字"_sj, PRINT = "印刷"_sj;
    static const std::string PC_AXIS = "パソコン番号"_sj, STROKE_AXIS = "画"_sj, PUPILS = "人数"_sj;

    screen.clearWindow(step);
    screen.fillBox(0, 0, 799, 599, 2, DrawOp::COPY, step);
    screen.drawText(20, 10, TITLE, 1, 1, 13, step);
    screen.drawText(230, 0, OPEN + state.currentKanji + CLOSE, 2, 2, 13, step);
    screen.fillBox(525, 5, 630, 28, 8, DrawOp::COPY, step);
    screen.drawText(530, 10, CORRECT_ORDER, 1, 1, 13, step);
    screen.fillBox(640, 5, 730, 28, 8, DrawOp::COPY, step);
    screen.drawText(645, 10, OTHER_KANJI, 1, 1, 13, step);
    screen.fillBox(740, 5, 790, 28, 8, DrawOp::COPY, step);
    screen.drawText(745, 10, PRINT, 1, 1, 13, step);
    screen.drawText(350, 582, PC_AXIS, 1, 1, 9, step);
    screen.drawText(5, 33, STROKE_AXIS, 1, 1, 7, step);
    screen.drawText(755, 32, PUPILS, 1, 1, 13, step);
    screen.fillBox(30, 34, 750, 50, 3, DrawOp::COPY, step);
    screen.fillBox(30, 550, 750, 580, 3, DrawOp::COPY, step);
    // 18 pixels per PC: the first column spans x 30 to 48 and the fortieth 732 to 750, the right
    // end of the bands.
    for (int i = 0; i < PC_COUNT; ++i) screen.drawBox(30 + 18 * i, 34, 48 + 18 * i, 580, 11, LineStyle::SOLID, step);
    screen.drawLine(30, 50, 750, 50, 11, LineStyle::SOLID, step);
    screen.drawLine(30, 550, 750, 550, 11, LineStyle::SOLID, step);
    for (int i = 0; i < PC_COUNT; ++i) screen.drawText(20 + 18 * i, 35, numberText(i + 1), 1, 1, 11, step);
    for (int i = 0; i < PC_COUNT; ++i) screen.drawText(20 + 18 * i, 560, numberText(i + 1), 1, 1, 11, step);
    for (int s = 1; s <= STROKE_SLOTS; ++s) {
        // The row lines reach past the grid on both sides, to 16 and 784, so that they also
        // underline the stroke numbers and the totals.
        screen.drawLine(16, rowTop(s), 784, rowTop(s), 5, LineStyle::SOLID, step);
        screen.drawText(0, rowTop(s), numberText(s), 1, 1, 7, step);
        screen.drawText(740, rowTop(s), numberText(s), 1, 1, 7, step);
    }
}

// Must run inside the pass, before resetPc clears the flags it reads. n counts from 1: PC 1 fills
// x 31 to 47, just inside its grid lines at 30 and 48.
void drawPcColumn(Screen& screen, const TeacherState& state, int n, Step step) {
    // The whole mark area of the column, once (the same picture as once per stroke).
    if (state.pcHasNoResult) screen.fillBox(13 + 18 * n, 51, 29 + 18 * n, 549, 14, DrawOp::COPY, step);
    // Each mark stays between its row's lines: stroke 1 fills y 531 to 549, between 530 and 550.
    // For a PC without a result the flags are all 0, so nothing is drawn over the grey.
    for (int s = 1; s <= STROKE_SLOTS; ++s)
        if (state.pcMistakes[static_cast<std::size_t>(s)] == 1)
            screen.fillBox(13 + 18 * n, 551 - 20 * s, 29 + 18 * n, 569 - 20 * s, 13, DrawOp::COPY, step);
}

// Stands right of the grid's edge at 750, each total level with its stroke's row number.
void drawStrokeTotals(Screen& screen, const TeacherState& state, Step step) {
    for (int s = 1; s <= STROKE_SLOTS; ++s)
        screen.drawText(760, rowTop(s), numberText(state.strokeTotals[static_cast<std::size_t>(s)]), 1, 1, 13, step);
}

// Does not clear strokeTotals itself, unlike the printout: called twice without a reset between,
// it would show doubled counts.
void showMistakeTable(Screen& screen, TeacherState& state, Step step) {
    // One picture per pass: the reads of a slow share must not show a table half drawn.
    const Screen::WholePicture picture(screen);
    // The frame comes first because it clears the window, which would wipe out columns already
    // drawn.
    drawTableFrame(screen, state, step);
    runPass(state, [&](int pc) { drawPcColumn(screen, state, pc, step); }, step);
    // The totals are complete only once runPass has returned.
    drawStrokeTotals(screen, state, step);
}

} // namespace mojitan::teacher
