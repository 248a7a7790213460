// Start-up, the screens in their order, and the failure handler of the practice-sheet program.
#include "print/print_program.h"

#include <new>
#include <optional>

#include "pages/document_file.h"
#include "print/print_screens.h"
#include "print/sheet_job.h"
#include "report/lesson_report.h"
#include "shared/files/cp932.h"
#include "shared/files/utf8_path.h"
#include "shared/settings/settings.h"
#include "teacher/mouse_waits.h"
#include "teacher/selection_screens.h"
#include "teacher/teacher_program.h"

namespace mojitan::print {

namespace {

constexpr teacher::ReportingProgram PRINT_PROGRAM{"mojitan-print", "プリント用"};
constexpr int MESSAGE_COLOUR = 15, DONE_COLOUR = 13;

// What the program was doing when a failure came, for the line that says it in words.
enum class Doing { READING, PRINTING, SAVING, READING_LOGS, SAVING_REPORT };

std::string inWords(Doing doing, const Failure& failure) {
    switch (doing) {
    case Doing::PRINTING:
        if (failure.code() == FailureCode::DRIVE_NOT_READY) return "既定のプリンターが見つかりません。"_sj;
        return "プリンターが印刷を受け付けませんでした。"_sj;
    case Doing::SAVING:
        return "ＰＤＦのファイルを保存できませんでした。"_sj;
    case Doing::READING_LOGS:
        if (failure.code() == FailureCode::DRIVE_NOT_READY) return "記録のドライブが見つかりません。"_sj;
        return "学習の記録を読めませんでした。"_sj;
    case Doing::SAVING_REPORT:
        return "まとめのファイルを保存できませんでした。"_sj;
    case Doing::READING:
        break;
    }
    return "漢字のデータを読めませんでした。"_sj;
}

// The teacher program's failure report, with a line above it that says what went wrong, on
// a screen of its own: printed over the sheet screen's large texts it could not be read.
void report(Screen& screen, const Failure& failure, Doing doing) {
    screen.fillBox(0, 0, 799, 599, 2);
    screen.setTextPosition(10, 8);
    screen.setTextColour(MESSAGE_COLOUR);
    screen.printLine({PrintItem::text(inWords(doing, failure))});
    teacher::reportFailure(screen, failure, PRINT_PROGRAM);
}

// Brings a message on screen before a long piece of work holds the program.
void showBeforeWork(Screen& screen, const std::string& cp932Text) {
    showMessage(screen, {cp932Text}, MESSAGE_COLOUR);
    screen.pause(2);  // two ticks: the message is presented at the next display frame
}

void print(Screen& screen, pages::DocumentPrinter& printer, const SheetJob& job) {
    showBeforeWork(screen, "印刷しています。しばらくお待ちください。"_sj);
    printSheets(printer, job);
    showMessage(screen, {"既定のプリンターに送りました（"_sj + std::to_string(job.pageCount) + "ページ）。"_sj},
                DONE_COLOUR);
}

// Says where the files were saved, each path on lines of its own.
void showSaved(Screen& screen, const std::vector<std::filesystem::path>& files) {
    std::vector<std::string> lines{"保存しました："_sj};
    for (const std::filesystem::path& file : files)
        for (std::string& line : cp932Lines(utf8Of(file), MESSAGE_COLUMNS)) lines.push_back(std::move(line));
    showMessage(screen, lines, DONE_COLOUR);
}

void save(Screen& screen, const SheetJob& job) {
    showBeforeWork(screen, "ＰＤＦを作っています。しばらくお待ちください。"_sj);
    const std::string pdf = renderSheets(job);
    showSaved(screen, {pages::saveNewDocumentFiles(pages::documentsFolder(), job.fileStem(), {{".pdf", pdf}})});
}

// The drive whose logs the report reads: the one chosen before in this round, else this PC's
// setting, else the teacher program's drive screen.
char reportDrive(Screen& screen, PrintState& state, std::optional<char> presetDrive) {
    if (state.driveLetter.empty()) {
        if (presetDrive) {
            state.driveLetter = std::string(1, *presetDrive);
        } else {
            teacher::chooseDataDrive(screen, state);
        }
    }
    return state.driveLetter.front();
}

// Today's lesson report of the class share: read once, then printed or saved (the PDF and
// its CSV, under one free name) as often as asked, until もどる.
void makeTodaysReport(Screen& screen, pages::DocumentPrinter& printer, PrintState& state,
                      std::optional<char> presetDrive, Doing& doing) {
    doing = Doing::READING_LOGS;
    const char drive = reportDrive(screen, state, presetDrive);
    screen.fillBox(0, 0, 799, 599, 2);
    showBeforeWork(screen, "学習の記録を読んでいます。しばらくお待ちください。"_sj);
    const LogDate today = LogDate::today();
    const report::LessonReport lesson = report::makeLessonReport(drive, report::DateRange{today, today});
    drawReportScreen(screen, lesson.figures);
    for (SheetAction action; (action = waitForReportAction(screen, state)) != SheetAction::BACK;) {
        if (action == SheetAction::PRINT) {
            doing = Doing::PRINTING;
            showBeforeWork(screen, "印刷しています。しばらくお待ちください。"_sj);
            printer.connect(Step::current());
            report::printLessonReport(lesson, printer);
            showMessage(screen, {"既定のプリンターに送りました。"_sj}, DONE_COLOUR);
        } else {
            doing = Doing::SAVING_REPORT;
            const std::filesystem::path pdf = pages::saveNewDocumentFiles(
                pages::documentsFolder(), REPORT_BUTTON.utf8Label + ("_" + today.text()),
                {{".pdf", lesson.pdf}, {".csv", lesson.csv}});
            showSaved(screen, {pdf, report::csvFileFor(pdf)});
        }
    }
}

// The kanji screen and the sheet screen, until the teacher asks for another category.
void chooseAndMakeSheets(Screen& screen, pages::DocumentPrinter& printer, PrintState& state,
                         std::optional<char> presetDrive, Doing& doing) {
    for (;;) {
        doing = Doing::READING;
        if (chooseKanjiOrCategory(screen, state) == KanjiChoice::OTHER_CATEGORY) return;
        const SheetJob job = prepareSheets(state);
        drawSheetScreen(screen, job);
        for (SheetAction action; (action = waitForSheetAction(screen, state)) != SheetAction::BACK;) {
            switch (action) {
            case SheetAction::PRINT:
                doing = Doing::PRINTING;
                print(screen, printer, job);
                break;
            case SheetAction::SAVE:
                doing = Doing::SAVING;
                save(screen, job);
                break;
            case SheetAction::REPORT:
                makeTodaysReport(screen, printer, state, presetDrive, doing);
                drawSheetScreen(screen, job);
                break;
            case SheetAction::BACK:
                break;
            }
        }
    }
}

} // namespace

int runPrintProgram(Screen& screen, pages::DocumentPrinter& printer) {
    return runPrintProgram(screen, printer, systemSettings().driveLetter);
}

int runPrintProgram(Screen& screen, pages::DocumentPrinter& printer, std::optional<char> presetDrive) {
    screen.openWindow("Mojitan　プリント"_sj);
    screen.clearWindow();
    for (;;) {
        PrintState state;
        try {
            // The teacher's category screen, in the words of someone printing sheets.
            teacher::chooseCategoryHeaded(screen, state, "プリントする種類をクリックしてください"_sj);
        } catch (const Failure& failure) {
            teacher::reportFailure(screen, failure, PRINT_PROGRAM);
            return 1;
        } catch (const std::bad_alloc&) {
            teacher::reportFailure(screen, Failure(FailureCode::OUT_OF_MEMORY, Step::current()), PRINT_PROGRAM);
            return 1;
        }
        Doing doing = Doing::READING;
        try {
            chooseAndMakeSheets(screen, printer, state, presetDrive, doing);
        } catch (const Failure& failure) {
            report(screen, failure, doing);
        } catch (const std::bad_alloc&) {
            report(screen, Failure(FailureCode::OUT_OF_MEMORY, Step::current()), doing);
        }
        teacher::waitForRelease(screen);
    }
}

} // namespace mojitan::print
