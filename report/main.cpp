// mojitan-report: the lesson report of a drive's logs for a date range, printed on the default
// printer (its CSV on standard output) or saved with --output. Run from the curriculum folder,
// as the launcher does; needs no display. Status 0 done, 1 a failure, 2 a bad command line.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <exception>
#include <string>
#include <vector>

#include "pages/document_file.h"
#include "pages/system_printer.h"
#include "report/lesson_report.h"
#include "report/report_options.h"
#include "shared/files/failure.h"
#include "shared/files/utf8_path.h"
#include "shared/settings/settings.h"
#include "shared/startup/curriculum_folder.h"
#include "shared/startup/program_start.h"

int main(int argc, char** argv) {
    using namespace mojitan;
    using namespace mojitan::report;
    beginProgram("mojitan-report");
    std::vector<std::string> arguments = programArguments(argc, argv);
    if (arguments.empty()) arguments.emplace_back("mojitan-report");
    ReportOptions options;
    try {
        // The drive and its root are what the report takes of this PC's settings.
        const Settings& settings = requireSettings({SettingKey::DRIVE_ROOT, SettingKey::DRIVE}, "mojitan-report");
        options = parseReportOptions(std::vector<std::string>(arguments.begin() + 1, arguments.end()), LogDate::today(),
                                     settings.driveLetter);
    } catch (const BadCommandLine& error) {
        std::fprintf(stderr, "mojitan-report: %s\n%s", error.what(), reportUsage());
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "mojitan-report: %s\n", error.what());
        return 1;
    }
    if (options.help) {
        std::fputs(reportUsage(), stdout);
        return 0;
    }
    // The launcher runs the program in the curriculum folder; a relative --output means the
    // folder the teacher called it from.
    // The pictures come from the curriculum's stroke data, read from the curriculum folder as
    // the windows read it; without it the report says which pictures are missing.
    try {
        enterCurriculumFolder();
    } catch (const CurriculumMissing&) {
    }
    if (options.output) options.output = pages::commandLineFile(utf8Of(*options.output));
    try {
        pages::SystemPrinter printer;
        const WrittenReport written = writeLessonReport(options.driveLetter, options.range, options.output, printer);
        const LessonReport& report = written.report;
        for (const PcNote& note : report.figures.notes)
            if (!note.logFailure.empty())
                std::fprintf(stderr, "mojitan-report: the log of PC %d was not read: %s\n", note.pc,
                             note.logFailure.c_str());
        const ClassFigures& figures = report.figures;
        if (options.output) {
            const std::string csv = written.csvFile ? " and " + utf8Of(*written.csvFile) : std::string(" (no CSV beside a device or pipe)");
            std::fprintf(stderr, "mojitan-report: %d tests from %s to %s: %s%s written\n", figures.tests,
                         figures.range.from.text().c_str(), figures.range.to.text().c_str(),
                         utf8Of(*options.output).c_str(), csv.c_str());
        } else {
            // The pages are with the printer already; a CSV that cannot be written (a full
            // disk behind standard output, a closed pipe) is still a failure.
            const bool written = std::fwrite(report.csv.data(), 1, report.csv.size(), stdout) == report.csv.size();
            if (!written || std::fflush(stdout) != 0 || std::ferror(stdout)) {
                std::fprintf(stderr, "mojitan-report: the CSV could not be written to standard output: %s\n",
                             std::strerror(errno));
                return 1;
            }
            std::fprintf(stderr, "mojitan-report: %d tests from %s to %s: sent to the printer\n", figures.tests,
                         figures.range.from.text().c_str(), figures.range.to.text().c_str());
        }
        return 0;
    } catch (const Failure& failure) {
        std::fprintf(stderr, "mojitan-report: %s\n", failure.what());
        return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "mojitan-report: %s\n", error.what());
        return 1;
    }
}
