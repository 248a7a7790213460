#pragma once
// The lesson report as one call, for the command (main.cpp) and for a button of another
// program: read the drive's logs for the range, count, render the pages and the CSV, then
// save both or print the pages.
//
//     LessonReport report = makeLessonReport('Q', range);        // reads; 72 without the drive
//     saveLessonReport(report, "report.pdf");                     // and report.csv beside it
//     printLessonReport(report, printer);                         // or the pages on the printer
//
// writeLessonReport does all of it for a ReportOptions-like request.

#include <filesystem>
#include <optional>
#include <source_location>
#include <string>

#include "pages/document_printer.h"
#include "report/class_figures.h"

namespace mojitan::report {

struct LessonReport {
    ClassFigures figures;
    std::string pdf;
    std::string csv;  // CP932
};

// The pages in the typeface the screen layer resolves (the curriculum's), the pictures from
// the stroke data in the current folder (the curriculum folder).
LessonReport makeLessonReport(char driveLetter, const DateRange& range,
                              std::source_location step = std::source_location::current());

// "report.pdf" → "report.csv".
std::filesystem::path csvFileFor(const std::filesystem::path& pdfFile);

// Writes the PDF to pdfFile and the CSV beside it, as one document (writeDocumentFiles):
// both are put in place or neither, and a folder or the like in the way of either is refused
// (75). A PDF that goes to a device or a pipe (/dev/null, /dev/stdout) goes there alone: no
// CSV is made beside a device. Returns the CSV's file when one was written.
std::optional<std::filesystem::path> saveLessonReport(const LessonReport& report, const std::filesystem::path& pdfFile,
                                                      std::source_location step = std::source_location::current());

// The pages as one job on the default printer, like the teacher's page.
void printLessonReport(const LessonReport& report, pages::DocumentPrinter& printer,
                       std::source_location step = std::source_location::current());

// Reads, renders and then saves to `output` or, without one, prints on the printer.
struct WrittenReport {
    LessonReport report;
    std::optional<std::filesystem::path> csvFile;  // when saved with its CSV
};
WrittenReport writeLessonReport(char driveLetter, const DateRange& range,
                               const std::optional<std::filesystem::path>& output, pages::DocumentPrinter& printer,
                               std::source_location step = std::source_location::current());

} // namespace mojitan::report
