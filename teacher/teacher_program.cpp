// Start-up, main loop and failure handler of the teacher program.
#include "teacher/teacher_program.h"

#include <cstdio>
#include <new>

#include "shared/files/cp932.h"
#include "shared/files/paths.h"
#include "teacher/correct_order_view.h"
#include "teacher/mistake_aggregation.h"
#include "teacher/mistake_printout.h"
#include "teacher/mistake_table_view.h"
#include "teacher/mouse_waits.h"
#include "teacher/selection_screens.h"

namespace mojitan::teacher {

namespace {

bool inOtherKanjiButton(int x, int y) { return 640 < x && x < 740 && 5 < y && y < 28; }
bool inCorrectOrderButton(int x, int y) { return 525 < x && x < 730 && 5 < y && y < 28; }
bool inPrintButton(int x, int y) { return 740 < x && x < 790 && 5 < y && y < 28; }

} // namespace

void resetForNextPass(Screen& screen, TeacherState& state, Step step) {
    screen.clearWindow(step);
    resetTotals(state);
}

void runMainLoop(Screen& screen, TeacherState& state, PrinterChannel& printer) {
    for (;;) {
        showMistakeTable(screen, state);
        // No wait for the release first: a held button refreshes over and over.
        waitForPress(screen);
        takeMousePoint(screen, state);
        const int x = state.mouseX, y = state.mouseY;
        if (inOtherKanjiButton(x, y)) {
            showKanjiTable(screen, state);
            chooseKanji(screen, state);
            countStrokesOfCurrentKanji(state);
        } else if (inCorrectOrderButton(x, y)) {
            showCorrectOrder(screen, state);
        } else if (inPrintButton(x, y)) {
            printMistakeTable(state, printer);
            // One press, one page: the button still held after the page must not print again.
            waitForRelease(screen);
        }
        resetForNextPass(screen, state);
    }
}

void reportFailure(Screen& screen, const Failure& failure, const ReportingProgram& program) {
    // The detail (which file, which system error) for whoever looks after the PC.
    // One line: the failure's own text names its code and step ("failure 72 at file:line: …").
    std::fprintf(stderr, "%s: %s\n", program.name, failure.what());
    screen.setTextPosition(10, 10);
    screen.setTextColour(15);
    screen.printLine({PrintItem::number(failure.number(), PrintContinuation::NEXT_ZONE),
                      PrintItem::number(failure.stepLine())});
    screen.haltWithNotice(toCp932(program.moduleName), failure.stepLine());
}

int runTeacher(Screen& screen, pages::PagePrinter& printer, std::optional<char> presetDrive) {
    screen.openWindow("Mojitan　先生用"_sj);
    screen.clearWindow();
    TeacherState state;
    PrinterChannel channel(printer);
    try {
        if (presetDrive) {
            state.driveLetter = std::string(1, *presetDrive);
            // The drive screen would not have found out; the table's first pass would, after
            // the teacher has chosen a category and a kanji.
            checkDriveThere(*presetDrive);
        } else {
            chooseDataDrive(screen, state);
        }
        chooseCategory(screen, state);
        waitForRelease(screen);
        showKanjiTable(screen, state);
        chooseKanji(screen, state);
        countStrokesOfCurrentKanji(state);
        runMainLoop(screen, state, channel);
    } catch (const Failure& failure) {
        reportFailure(screen, failure);
    } catch (const std::bad_alloc&) {
        reportFailure(screen, Failure(FailureCode::OUT_OF_MEMORY, Step::current()));
    }
    return 1;
}

} // namespace mojitan::teacher
