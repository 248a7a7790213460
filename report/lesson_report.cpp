// Making, saving and printing the lesson report.
#include "report/lesson_report.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "report/report_page.h"
#include "report/report_table.h"
#include "shared/files/failure.h"
#include "shared/files/file_table.h"
#include "shared/screen/typeface.h"

namespace mojitan::report {

namespace {

[[noreturn]] void failOn(const std::filesystem::path& file, int errorNumber, std::source_location step) {
    fail(failureForSystemError(errorNumber), step, file.string() + ": " + std::strerror(errorNumber));
}

void writeWhole(const std::filesystem::path& file, const std::string& bytes, std::source_location step) {
    std::filesystem::path partial = file;
    partial += ".part";
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) failOn(partial, errno, step);
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) {
            const int error = errno;
            ::close(fd);
            ::unlink(partial.c_str());
            failOn(partial, error, step);
        }
        written += static_cast<std::size_t>(put);
    }
    if (::close(fd) != 0 || ::rename(partial.c_str(), file.c_str()) != 0) {
        const int error = errno;
        ::unlink(partial.c_str());
        failOn(file, error, step);
    }
}

} // namespace

LessonReport makeLessonReport(char driveLetter, const DateRange& range, std::source_location step) {
    LessonReport report;
    report.figures = readClassFigures(driveLetter, range, step);
    report.csv = figuresCsv(report.figures);
    const Typeface& typeface = Typeface::programTypeface();
    try {
        report.pdf = renderReportPdf(report.figures, PageFont{typeface.filePath(), typeface.faceIndex()});
    } catch (const std::runtime_error& error) {
        fail(FailureCode::FILE_SYSTEM_ERROR, step, std::string("the report cannot be rendered: ") + error.what());
    }
    return report;
}

std::filesystem::path csvFileFor(const std::filesystem::path& pdfFile) {
    std::filesystem::path csv = pdfFile;
    return csv.replace_extension(".csv");
}

void saveLessonReport(const LessonReport& report, const std::filesystem::path& pdfFile, std::source_location step) {
    writeWhole(pdfFile, report.pdf, step);
    writeWhole(csvFileFor(pdfFile), report.csv, step);
}

void printLessonReport(const LessonReport& report, teacher::CupsPrinter& printer, std::source_location step) {
    printer.printDocument(report.pdf,
                          "筆順のまとめ " + report.figures.range.from.text() + " - " + report.figures.range.to.text(),
                          step);
}

LessonReport writeLessonReport(char driveLetter, const DateRange& range,
                               const std::optional<std::filesystem::path>& output, teacher::CupsPrinter& printer,
                               std::source_location step) {
    // Without a printer nothing is read: the teacher learns that first.
    if (!output) printer.connect(step);
    LessonReport report = makeLessonReport(driveLetter, range, step);
    if (output) {
        saveLessonReport(report, *output, step);
    } else {
        printLessonReport(report, printer, step);
    }
    return report;
}

} // namespace mojitan::report
