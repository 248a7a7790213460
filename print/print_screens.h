#pragma once
// The practice-sheet program's own screens and buttons: the teacher program's kanji screen
// with two buttons beside the table (the whole category, another category), the sheet
// screen with what was chosen and the buttons that print or save it, and the screen of
// today's lesson report with the same buttons.

#include <string>
#include <string_view>
#include <vector>

#include "print/print_state.h"
#include "print/sheet_job.h"
#include "report/class_figures.h"
#include "shared/screen/screen.h"

namespace mojitan::print {

// A button: a filled box with its label centred in it; pressed inside, all sides strict.
struct Button {
    int left, top, right, bottom;
    const char* utf8Label;
    int magnification;
    bool contains(int x, int y) const { return left < x && x < right && top < y && y < bottom; }
};

// Beside the kanji table (300–480): the free room at its right.
constexpr Button WHOLE_CATEGORY_BUTTON{510, 102, 780, 150, "全部の漢字", 1};
constexpr Button OTHER_CATEGORY_BUTTON{510, 485, 780, 533, "種類を選びなおす", 1};

// The sheet screen; the report screen has the first three in the same places.
constexpr Button PRINT_BUTTON{100, 290, 370, 350, "印刷", 2};
constexpr Button SAVE_BUTTON{430, 290, 700, 350, "PDFに保存", 2};
constexpr Button BACK_BUTTON{100, 380, 370, 440, "もどる", 2};
constexpr Button REPORT_BUTTON{430, 380, 700, 440, "今日のまとめ", 2};

// The message area of the sheet screen: lines of up to MESSAGE_COLUMNS single-byte columns.
constexpr int MESSAGE_LEFT = 40, MESSAGE_TOP = 470, MESSAGE_RIGHT = 760, MESSAGE_BOTTOM = 590;
constexpr int MESSAGE_COLUMNS = 78;

enum class KanjiChoice { ONE_KANJI, WHOLE_CATEGORY, OTHER_CATEGORY };

// The kanji screen of categoryName with the two buttons; waits for the button to be up, then
// for a press on a filled cell or a button. Sets currentKanji and wholeCategory.
KanjiChoice chooseKanjiOrCategory(Screen& screen, PrintState& state, Step step = Step::current());

enum class SheetAction { PRINT, SAVE, BACK, REPORT };

// The sheet screen of the job: the category, the kanji (or the whole category) and the pages.
void drawSheetScreen(Screen& screen, const SheetJob& job, Step step = Step::current());
// Waits for the button to be up, then for a press on one of the four buttons.
SheetAction waitForSheetAction(Screen& screen, PrintState& state, Step step = Step::current());

// The report screen: the day, the drive, how many tests of how many PCs the logs hold.
void drawReportScreen(Screen& screen, const report::ClassFigures& figures, Step step = Step::current());
// Waits for the button to be up, then for a press on 印刷, PDFに保存 or もどる.
SheetAction waitForReportAction(Screen& screen, PrintState& state, Step step = Step::current());
// Replaces the message area's text with the CP932 lines (of MESSAGE_COLUMNS at most); lines
// past the area's foot are left out.
void showMessage(Screen& screen, const std::vector<std::string>& cp932Lines, int colour, Step step = Step::current());

// A UTF-8 text such as a file's path in CP932 lines of at most `columns` each, never cutting a
// character; characters CP932 lacks show as "?".
std::vector<std::string> cp932Lines(std::string_view utf8, int columns);

} // namespace mojitan::print
