// The drive, category and kanji screens of the teacher program.
#include "teacher/selection_screens.h"

#include <string>

#include "shared/files/cp932.h"
#include "shared/files/failure.h"
#include "shared/files/file_table.h"
#include "shared/lists/item_reader.h"
#include "shared/lists/list_file.h"

namespace mojitan::teacher {

namespace {

// Two rows of 13 make the 26 letters; the character bases 64 and 77 used below lie 13 apart and
// must change with it.
constexpr int LETTERS_PER_ROW = 13;

// Reads the next entry of an open list into slot n + 1; fails with 9 past the table's end.
template <typename Table>
bool readNextEntry(Table& table, int& n, Step step) {
    // An empty item counts as the end of the list and leaves n at the number of entries stored.
    std::string item = readItem(LIST_FILE_NUMBER, step);
    if (item.empty()) return false;
    // Slot 0 is unused, so a table of 31 slots holds 30 entries. A full list still ends normally,
    // because the check comes after the empty item has been ruled out.
    if (n + 1 >= static_cast<int>(table.size()))
        fail(FailureCode::INDEX_OUT_OF_RANGE, step, "list longer than " + std::to_string(table.size() - 1) + " entries");
    ++n;
    table[static_cast<std::size_t>(n)] = std::move(item);
    return true;
}

} // namespace

void chooseDataDrive(Screen& screen, SelectionState& state, Step step) {
    screen.fillBox(0, 0, 799, 599, 10, DrawOp::COPY, step);
    screen.drawText(220, 60, "共通データの記録ドライブをクリックしてください。"_sj, 1, 2, 13, step);
    screen.fillBox(110, 130, 630, 170, 2, DrawOp::COPY, step);
    for (int i = 1; i <= LETTERS_PER_ROW; ++i) {
        screen.drawBox(70 + 40 * i, 130, 110 + 40 * i, 170, 15, LineStyle::SOLID, step);
        // Character 65 is "A", so i = 1 … 13 gives A to M; the second row starts from 77 and gives
        // N to Z.
        screen.drawText(75 + 40 * i, 135, std::string(1, static_cast<char>(64 + i)) + ":", 2, 2, 15, step);
    }
    screen.fillBox(110, 250, 630, 290, 2, DrawOp::COPY, step);
    for (int i = 1; i <= LETTERS_PER_ROW; ++i) {
        screen.drawBox(70 + 40 * i, 250, 110 + 40 * i, 290, 15, LineStyle::SOLID, step);
        screen.drawText(75 + 40 * i, 255, std::string(1, static_cast<char>(77 + i)) + ":", 2, 2, 15, step);
    }

    // In a fresh state the point is 0, 0, which lies in no cell, so nothing is chosen before the
    // first press.
    waitForRelease(screen, step);
    for (;;) {
        // The point stays where the last press was while the button is up.
        if (screen.leftButtonDown(step)) takeMousePoint(screen, state, step);
        const int x = state.mouseX, y = state.mouseY;
        for (int row = 0; row < 2; ++row) {
            const int top = row == 0 ? 130 : 250;
            for (int i = 1; i <= LETTERS_PER_ROW; ++i) {
                // The same geometry as the boxes drawn above, borders excluded: x = 200, y = 140
                // falls in i = 3 of the upper row (190 to 230), drive C, while x = 190 hits no
                // cell.
                if (70 + 40 * i < x && x < 110 + 40 * i && top < y && y < top + 40) {
                    screen.drawBox(70 + 40 * i, top, 110 + 40 * i, top + 40, 3, LineStyle::SOLID, step);
                    state.driveLetter = std::string(1, static_cast<char>((row == 0 ? 64 : 77) + i));
                    return;
                }
            }
        }
    }
}

void chooseCategory(Screen& screen, SelectionState& state, Step step) {
    chooseCategoryHeaded(screen, state, "挑戦する種類をクリックしてください"_sj, step);
}

void chooseCategoryHeaded(Screen& screen, SelectionState& state, std::string_view cp932Heading, Step step) {
    screen.fillBox(0, 0, 799, 599, 2, DrawOp::COPY, step);
    screen.fillBox(100, 150, 700, 550, 3, DrawOp::COPY, step);
    screen.drawText(80, 60, cp932Heading, 2, 2, 13, step);
    for (int i = 0; i <= 8; ++i) screen.drawLine(100, 150 + 50 * i, 700, 150 + 50 * i, 15, LineStyle::SOLID, step);
    for (int i = 0; i <= 2; ++i) screen.drawLine(100 + 300 * i, 150, 100 + 300 * i, 550, 15, LineStyle::SOLID, step);

    openTextFile(LIST_FILE_NUMBER, categoryListPath(), step);
    int n = 0;
    while (readNextEntry(state.categoryNames, n, step)) {
        // Odd entries go left, even ones right: n = 1 lands at 150, 160, n = 2 at 450, 160 and n =
        // 3 at 150, 210.
        screen.drawText(150 + 300 * ((n + 1) % 2), 110 + 50 * ((n + 1) / 2),
                        state.categoryNames[static_cast<std::size_t>(n)], 2, 2, 15, step);
    }

    for (;;) {
        // Keeps the press that chose the drive from choosing a category too, and has each press
        // tested once.
        waitForRelease(screen, step);
        int x, y;
        do {
            waitForPress(screen, step);
            takeMousePoint(screen, state, step);
            x = state.mouseX;
            y = state.mouseY;
        } while (!(100 < x && x < 700 && 150 < y && y < 550));
        // The inverse of the placing above. The bounds just tested keep the row in 0 … 7 and the
        // column in 0 … 1: x = 450, y = 320 gives 3 * 2 + 1 + 1 = 8.
        const int index = ((y - 150) / 50) * 2 + (x - 100) / 300 + 1;
        if (index > n) continue;  // an empty cell: wait for the next press
        state.categoryName = state.categoryNames[static_cast<std::size_t>(index)];
        break;
    }
    // showKanjiTable opens its own list under the same file number.
    closeAllFiles();
}

void showKanjiTable(Screen& screen, SelectionState& state, Step step) {
    screen.fillBox(0, 0, 799, 599, 2, DrawOp::COPY, step);
    screen.drawText(250, 30, "下表の中から漢字を選んでください！"_sj, 1, 1, 15, step);
    screen.fillBox(300, 70, 480, 100, 10, DrawOp::COPY, step);
    screen.drawText(310, 76, state.categoryName + "の漢字"_sj, 1, 1, 15, step);
    screen.fillBox(300, 102, 480, 533, 8, DrawOp::COPY, step);
    for (int i = 1; i <= 18; ++i) screen.drawLine(302, 80 + 25 * i, 477, 80 + 25 * i, 15, LineStyle::SOLID, step);
    for (int i = 1; i <= 8; ++i) screen.drawLine(277 + 25 * i, 105, 277 + 25 * i, 530, 15, LineStyle::SOLID, step);

    openTextFile(LIST_FILE_NUMBER, kanjiListPath(state.categoryName, step), step);
    int n = 0;
    while (readNextEntry(state.kanjiList, n, step)) {
        // Columns run 1 … 7, so a multiple of 7 belongs in the last one: n = 14 gives c = 7, r =
        // 1, drawn at 455, 135.
        const int c = n % 7 == 0 ? 7 : n % 7;
        const int r = (n - 1) / 7;
        screen.drawText(280 + 25 * c, 110 + 25 * r, state.kanjiList[static_cast<std::size_t>(n)], 1, 1, 15, step);
    }
    closeAllFiles();
    // Entries of a longer list read earlier stay in the slots above this count; kanjiIndexAt
    // relies on it to keep them from being picked.
    state.kanjiCount = n;
}

int kanjiIndexAt(const SelectionState& state, int x, int y) {
    // Left and top edges belong to a cell, right and bottom ones to the next, so no point inside
    // falls between cells.
    if (!(302 <= x && x < 477 && 105 <= y && y < 530)) return 0;
    const int c = (x - 302) / 25, r = (y - 105) / 25;
    // Undoes the placing in showKanjiTable: x = 460, y = 140 gives c = 6, r = 1 and slot 14.
    const int index = 7 * r + c + 1;
    return index > state.kanjiCount ? 0 : index;
}

// The index must be a filled slot, 1 … kanjiCount; the 0 of kanjiIndexAt has to be sorted out by
// the caller.
void pickKanjiAt(SelectionState& state, int index) {
    state.currentKanji = state.kanjiList[static_cast<std::size_t>(index)];
    state.currentKanjiIndex = index;
}

// No release is awaited here, so a button still held counts as a press. runTeacher therefore waits
// for the release after the category screen; the "別の漢字" button lies above the table, where its
// press picks nothing.
void chooseKanji(Screen& screen, SelectionState& state, Step step) {
    for (;;) {
        waitForPress(screen, step);
        takeMousePoint(screen, state, step);
        const int index = kanjiIndexAt(state, state.mouseX, state.mouseY);
        if (index == 0) continue;
        pickKanjiAt(state, index);
        return;
    }
}

} // namespace mojitan::teacher
