// Making, saving and printing the lesson report.
#include "report/lesson_report.h"

#include <cstdio>
#include <stdexcept>

#include "pages/document_file.h"
#include "report/report_page.h"
#include "report/report_table.h"
#include "shared/files/cp932.h"
#include "shared/files/failure.h"
#include "shared/screen/typeface.h"

namespace mojitan::report {

namespace {

// Log lines marking strokes their kanji does not have, said once a report for whoever looks
// after the share.
void noteStrokesBeyond(const ClassFigures& figures) {
    for (const StrokesBeyond& beyond : figures.strokesBeyond) {
        std::string strokes;
        // Bit s stands for stroke s, so the count starts at 1 and bit 0 is passed over. For a
        // kanji of 3 strokes, a mask of 0x30 has bits 4 and 5 set and gives "4 5".
        for (int s = 1; s <= RECORDED_STROKES; ++s)
            if ((beyond.strokes >> s) & 1u) strokes += (strokes.empty() ? "" : " ") + std::to_string(s);
        std::string kanji = "?";
        // A name that does not convert from CP932 stays "?": the message still goes out with its
        // PC and strokes, and the report goes on.
        try {
            kanji = cp932ToUtf8(beyond.kanji);
        } catch (const std::invalid_argument&) {
        }
        std::fprintf(stderr,
                     "mojitan-report: the log of PC %d marks strokes %s of %s, beyond its %d strokes: they are not "
                     "counted\n",
                     beyond.pc, strokes.c_str(), kanji.c_str(), beyond.strokeCount);
    }
}

} // namespace

// The logs are read once, and the CSV and the PDF both come from the same figures, so the two
// agree. All of it stays in memory: a failure in here leaves no half-written report behind.
LessonReport makeLessonReport(char driveLetter, const DateRange& range, std::source_location step) {
    LessonReport report;
    report.figures = readClassFigures(driveLetter, range, step);
    noteStrokesBeyond(report.figures);
    report.csv = figuresCsv(report.figures);
    const Typeface& typeface = Typeface::programTypeface();
    // Only the rendering is inside the try, so failures of the reading and of the typeface lookup
    // keep their own code. A std::runtime_error from the renderer is passed on through fail with
    // the caller's step.
    try {
        report.pdf = renderReportPdf(report.figures, PageFont{typeface.filePath(), typeface.faceIndex()});
    } catch (const std::runtime_error& error) {
        fail(FailureCode::FILE_SYSTEM_ERROR, step, std::string("the report cannot be rendered: ") + error.what());
    }
    return report;
}

std::filesystem::path csvFileFor(const std::filesystem::path& pdfFile) {
    // Works on a copy because replace_extension changes the path it is called on. Only the last
    // extension goes: "week.2.pdf" gives "week.2.csv", and a name without one gets ".csv" added.
    std::filesystem::path csv = pdfFile;
    return csv.replace_extension(".csv");
}

std::optional<std::filesystem::path> saveLessonReport(const LessonReport& report, const std::filesystem::path& pdfFile,
                                                      std::source_location step) {
    // Asked here even though writeLessonReport has asked before, since this function can also be
    // called by itself. The empty result is what tells the caller that no CSV was written.
    if (pages::documentTarget(pdfFile, step).stream) {
        pages::writeDocumentFiles({{pdfFile, report.pdf}}, step);
        return std::nullopt;
    }
    const std::filesystem::path csvFile = csvFileFor(pdfFile);
    pages::writeDocumentFiles({{pdfFile, report.pdf}, {csvFile, report.csv}}, step);
    return csvFile;
}

void printLessonReport(const LessonReport& report, pages::DocumentPrinter& printer, std::source_location step) {
    const Typeface& typeface = Typeface::programTypeface();
    const PageFont font{typeface.filePath(), typeface.faceIndex()};
    // Both callbacks hold references to the local font and the caller's report, so they are valid
    // only while this function runs. The second hands out a copy of the PDF rendered earlier
    // instead of rendering it again.
    const pages::PrintedDocument document{
        "筆順のまとめ " + report.figures.range.from.text() + " - " + report.figures.range.to.text(),
        [&](pages::PageCanvas& canvas) { drawReportPages(canvas, report.figures, font); },
        [&] { return report.pdf; }};
    printer.printDocument(document, step);
}

WrittenReport writeLessonReport(char driveLetter, const DateRange& range,
                                const std::optional<std::filesystem::path>& output, pages::DocumentPrinter& printer,
                                std::source_location step) {
    // Without a printer nothing is read: the teacher learns that first; a folder in the way
    // of the output likewise.
    if (output) {
        pages::documentTarget(*output, step);
        // The CSV's place is checked only when the PDF goes to a real file. For /dev/stdout the
        // name would come out as /dev/stdout.csv, which saveLessonReport never writes.
        if (!pages::documentTarget(*output, step).stream) pages::documentTarget(csvFileFor(*output), step);
    } else {
        printer.connect(step);
    }
    // csvFile starts empty and stays so for a printed report or one sent to a stream; only saving
    // to a file fills it.
    WrittenReport written{makeLessonReport(driveLetter, range, step), std::nullopt};
    if (output) {
        written.csvFile = saveLessonReport(written.report, *output, step);
    } else {
        printLessonReport(written.report, printer, step);
    }
    return written;
}

} // namespace mojitan::report
