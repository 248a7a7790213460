// The category screen, the kanji table and the pick of a kanji.

#include "pupil/selection.h"

#include "shared/files/cp932.h"
#include "shared/files/file_table.h"
#include "shared/lists/list_file.h"

namespace mojitan::pupil {

void runCategoryScreen(Pupil& pupil, Step step) {
    Screen& screen = pupil.screen;
    ProgramState& state = pupil.state;
    screen.fillBox(0, 0, 799, 599, 2, DrawOp::COPY, step);
    screen.fillBox(100, 150, 700, 550, 3, DrawOp::COPY, step);
    screen.drawText(80, 60, "挑戦する種類をクリックしてください"_sj, 2, 2, 13, step);
    closeAllFiles();
    for (int i = 0; i <= 8; ++i) screen.drawLine(100, 150 + 50 * i, 700, 150 + 50 * i, 15, LineStyle::SOLID, step);
    for (int i = 0; i <= 2; ++i) screen.drawLine(100 + 300 * i, 150, 100 + 300 * i, 550, 15, LineStyle::SOLID, step);

    // The whole list is read (and checked) before a name is shown.
    const std::vector<std::string> names = readCategoryList(step);
    int n = 0;
    for (const std::string& name : names) {
        ++n;
        state.categoryNames[n] = name;
        screen.drawText(150 + 300 * ((n + 1) % 2), 110 + 50 * ((n + 1) / 2), name, 2, 2, 15, step);
    }
    state.categoryCount = n;

    waitForPress(pupil, step);
    for (;;) {
        // Polled without pause: while the button stays down the position is read again on
        // every pass, so dragging into a filled cell chooses it; presses elsewhere and on
        // empty cells are ignored.
        if (!screen.leftButtonDown(step)) continue;
        const int x = screen.pointerX(step);
        const int y = screen.pointerY(step);
        if (!inside(x, y, 100, 150, 700, 550)) continue;
        const int entry = ((y - 150) / 50) * 2 + ((x - 100) / 300) + 1;
        if (entry > n) continue;
        state.categoryName = state.categoryNames[entry];
        closeAllFiles();
        return;
    }
}

void loadAndDrawKanjiTable(Pupil& pupil, Step step) {
    Screen& screen = pupil.screen;
    ProgramState& state = pupil.state;
    screen.fillBox(600, 162, 780, 593, 8, DrawOp::COPY, step);
    for (int i = 1; i <= 18; ++i) screen.drawLine(602, 140 + 25 * i, 777, 140 + 25 * i, 15, LineStyle::SOLID, step);
    for (int i = 1; i <= 8; ++i) screen.drawLine(577 + 25 * i, 165, 577 + 25 * i, 590, 15, LineStyle::SOLID, step);

    const std::vector<std::string> kanji = readKanjiList(state.categoryName, step);
    int n = 0;
    for (const std::string& entry : kanji) {
        ++n;
        screen.drawText(580 + 25 * kanjiColumn(n), 170 + 25 * kanjiRow(n), entry, 1, 1, 15, step);
        state.kanjiList[n] = entry;
    }
    closeAllFiles();
    state.kanjiCount = n;
}

int pickKanji(Pupil& pupil, Step step) {
    Screen& screen = pupil.screen;
    ProgramState& state = pupil.state;
    for (;;) {
        waitForPress(pupil, step);
        const int x = screen.pointerX(step);
        const int y = screen.pointerY(step);
        // The left and top border lines belong to the table, the right and bottom ones not.
        if (!(602 <= x && x < 777 && 165 <= y && y < 590)) continue;
        const int n = ((y - 165) / 25) * 7 + (x - 602) / 25 + 1;
        if (n > state.kanjiCount) continue;
        state.currentKanji = state.kanjiList[n];
        markKanjiDone(pupil, n, step);
        return n;
    }
}

void markKanjiDone(Pupil& pupil, int k, Step step) {
    pupil.screen.drawEllipse(590 + 25 * kanjiColumn(k), 180 + 25 * kanjiRow(k), 8, 1, 5, Fill::OUTLINE,
                             DrawOp::COPY, step);
}

} // namespace mojitan::pupil
