// The kanji screen's buttons and the sheet screen of the practice-sheet program.
#include "print/print_screens.h"

#include <initializer_list>
#include <stdexcept>

#include "pages/printed_page.h"
#include "report/report_table.h"
#include "shared/files/cp932.h"
#include "shared/layout.h"
#include "teacher/mouse_waits.h"
#include "teacher/selection_screens.h"

namespace mojitan::print {

namespace {

constexpr int BUTTON_COLOUR = 10, LABEL_COLOUR = 15, BACKGROUND = 2;
constexpr int TEXT_HEIGHT = layout::CELL_HEIGHT;

void drawButton(Screen& screen, const Button& button, std::string_view cp932Label, Step step) {
    screen.fillBox(button.left, button.top, button.right, button.bottom, BUTTON_COLOUR, DrawOp::COPY, step);
    screen.drawBox(button.left, button.top, button.right, button.bottom, LABEL_COLOUR, LineStyle::SOLID, step);
    const int width = pages::columnsOf(std::string(cp932Label)) * layout::HALF_WIDTH_CELL * button.magnification;
    const int height = TEXT_HEIGHT * button.magnification;
    screen.drawText(button.left + (button.right - button.left + 1 - width) / 2,
                    button.top + (button.bottom - button.top + 1 - height) / 2, cp932Label, button.magnification,
                    button.magnification, LABEL_COLOUR, step);
}

void drawButton(Screen& screen, const Button& button, Step step) {
    drawButton(screen, button, toCp932(button.utf8Label), step);
}

// The UTF-8 characters of a text, each in CP932 or as "?".
std::vector<std::string> cp932Characters(std::string_view utf8) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        try {
            out.push_back(toCp932(utf8.substr(i, length)));
        } catch (const std::invalid_argument&) {
            out.emplace_back("?");
        }
        i += length;
    }
    return out;
}

// A screen of the sheet screen's kind: its title, three lines of what was chosen, the buttons.
void drawChoiceScreen(Screen& screen, const std::string& cp932Title, std::initializer_list<std::string> cp932Lines,
                      std::initializer_list<const Button*> buttons, Step step) {
    screen.fillBox(0, 0, 799, 599, BACKGROUND, DrawOp::COPY, step);
    screen.drawText(80, 40, cp932Title, 2, 2, 13, step);
    int y = 110;
    for (const std::string& line : cp932Lines) {
        screen.drawText(100, y, line, 2, 2, LABEL_COLOUR, step);
        y += 50;
    }
    for (const Button* button : buttons) drawButton(screen, *button, step);
}

struct ButtonAction {
    const Button* button;
    SheetAction action;
};

// Waits for the button to be up, then for a press on one of the buttons; the first that
// holds the point wins.
SheetAction waitForAction(Screen& screen, PrintState& state, std::initializer_list<ButtonAction> buttons, Step step) {
    teacher::waitForRelease(screen, step);
    for (;;) {
        teacher::waitForPress(screen, step);
        teacher::takeMousePoint(screen, state, step);
        for (const ButtonAction& b : buttons)
            if (b.button->contains(state.mouseX, state.mouseY)) return b.action;
    }
}

} // namespace

std::vector<std::string> cp932Lines(std::string_view utf8, int columns) {
    std::vector<std::string> lines(1);
    for (const std::string& c : cp932Characters(utf8)) {
        if (static_cast<int>(lines.back().size() + c.size()) > columns) lines.emplace_back();
        lines.back() += c;
    }
    return lines;
}

KanjiChoice chooseKanjiOrCategory(Screen& screen, PrintState& state, Step step) {
    teacher::showKanjiTable(screen, state, step);
    drawButton(screen, WHOLE_CATEGORY_BUTTON,
               toCp932(WHOLE_CATEGORY_BUTTON.utf8Label) + "（"_sj + std::to_string(state.kanjiCount) + "字）"_sj, step);
    drawButton(screen, OTHER_CATEGORY_BUTTON, step);

    teacher::waitForRelease(screen, step);
    for (;;) {
        teacher::waitForPress(screen, step);
        teacher::takeMousePoint(screen, state, step);
        const int x = state.mouseX, y = state.mouseY;
        if (WHOLE_CATEGORY_BUTTON.contains(x, y) && state.kanjiCount > 0) {
            state.wholeCategory = true;
            return KanjiChoice::WHOLE_CATEGORY;
        }
        if (OTHER_CATEGORY_BUTTON.contains(x, y)) return KanjiChoice::OTHER_CATEGORY;
        if (const int index = teacher::kanjiIndexAt(state, x, y); index != 0) {
            teacher::pickKanjiAt(state, index);
            state.wholeCategory = false;
            return KanjiChoice::ONE_KANJI;
        }
    }
}

void drawSheetScreen(Screen& screen, const SheetJob& job, Step step) {
    const std::string what = job.kanji.empty()
                                 ? "全部の漢字（"_sj + std::to_string(job.sheets.size()) + "字）"_sj
                                 : job.kanji + "（"_sj + std::to_string(job.sheets.front().strokes.strokeCount) + "画）"_sj;
    drawChoiceScreen(screen, "筆順プリント"_sj,
                     {"種類　"_sj + job.category, "漢字　"_sj + what, "A4縦　"_sj + std::to_string(job.pageCount) + "ページ"_sj},
                     {&PRINT_BUTTON, &SAVE_BUTTON, &BACK_BUTTON, &REPORT_BUTTON}, step);
}

SheetAction waitForSheetAction(Screen& screen, PrintState& state, Step step) {
    return waitForAction(screen, state,
                         {{&PRINT_BUTTON, SheetAction::PRINT}, {&SAVE_BUTTON, SheetAction::SAVE},
                          {&BACK_BUTTON, SheetAction::BACK}, {&REPORT_BUTTON, SheetAction::REPORT}},
                         step);
}

void drawReportScreen(Screen& screen, const report::ClassFigures& figures, Step step) {
    drawChoiceScreen(screen, toCp932(REPORT_BUTTON.utf8Label),
                     {"日付　"_sj + figures.range.from.text(),
                      "ドライブ　"_sj + std::string(1, figures.driveLetter) + ":",
                      "検査　"_sj + std::to_string(figures.tests) + "回（"_sj + std::to_string(figures.testedPcs.size()) +
                          "台）"_sj},
                     {&PRINT_BUTTON, &SAVE_BUTTON, &BACK_BUTTON}, step);
    // Two PCs set to one number mix their tests: said above the buttons, in the colour of a
    // failure, as many as there is room for.
    std::vector<std::string> warnings;
    if (figures.logFolderFailureCode != 0)
        warnings.push_back("ログのフォルダーを使えません（番号 "_sj + std::to_string(figures.logFolderFailureCode) + "）"_sj);
    for (const report::SharedPcNumber& shared : figures.sharedPcNumbers)
        warnings.push_back("注意　"_sj + toCp932(report::sharedPcNumberWarning(shared)));
    constexpr int WARNINGS_TOP = 250;
    const std::size_t room = static_cast<std::size_t>((PRINT_BUTTON.top - 4 - WARNINGS_TOP) / (TEXT_HEIGHT + 2));
    if (warnings.size() > room && room > 0) {
        const std::size_t all = warnings.size();
        warnings.resize(room - 1);
        warnings.push_back("注意　ほかにもあります（全部で"_sj + std::to_string(all) + "件、まとめの印刷に載ります）"_sj);
    }
    int y = WARNINGS_TOP;
    for (const std::string& warning : warnings) {
        screen.drawText(80, y, warning, 1, 1, 15, step);
        y += TEXT_HEIGHT + 2;
    }
}

SheetAction waitForReportAction(Screen& screen, PrintState& state, Step step) {
    return waitForAction(screen, state,
                         {{&PRINT_BUTTON, SheetAction::PRINT}, {&SAVE_BUTTON, SheetAction::SAVE},
                          {&BACK_BUTTON, SheetAction::BACK}},
                         step);
}

void showMessage(Screen& screen, const std::vector<std::string>& lines, int colour, Step step) {
    screen.fillBox(MESSAGE_LEFT, MESSAGE_TOP, MESSAGE_RIGHT, MESSAGE_BOTTOM, BACKGROUND, DrawOp::COPY, step);
    int y = MESSAGE_TOP + 6;
    for (const std::string& line : lines) {
        if (y + TEXT_HEIGHT > MESSAGE_BOTTOM) break;
        screen.drawText(MESSAGE_LEFT + 6, y, line, 1, 1, colour, step);
        y += TEXT_HEIGHT + 4;
    }
}

} // namespace mojitan::print
