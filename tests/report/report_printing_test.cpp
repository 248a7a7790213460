// mojitan-report without --output: the pages go to the default printer as one job, like the
// teacher's page, through a private CUPS scheduler; the CSV goes to standard output.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "shared/records/result_log.h"
#include "shared/screen/typeface.h"
#include "tests/printing/print_server.h"
#include "tests/report/lesson_fixture.h"

namespace mojitan::report::testing {
namespace {

using mojitan::testing::PrintServer;
using mojitan::testing::QueueSetup;
using mojitan::testing::commandOutput;

// The longest the test waits for the printed page before it counts as a failure.
constexpr mojitan::testing::Seconds PATIENCE(60);

// The process id keeps test programs that run at the same time apart. Within one process the path
// stays the same, so each test here removes the folder at its end and the next one starts without
// leftovers.
fs::path outputFolder() { return fs::temp_directory_path() / ("mojitan-report-print-" + std::to_string(::getpid())); }

TEST(ReportPrinting, WithoutAnOutputFileThePagesArePrintedInTheTypefaceAndTheCsvGoesToStandardOutput) {
    if (auto missing = PrintServer::missingParts()) GTEST_SKIP() << "no private print server: " << *missing;
    PrintServer server;
    LessonDrive drive;
    // PC 7 alone has a test, with stroke 3 missed, so the ranking in the CSV has a single row:
    // rank 1, 右, stroke 3, missed by 1 PC.
    testOnPc(drive, 7, {{2, {3}}});

    const ReportRun report = runReport(drive.root(), {"--drive", "Q"}, outputFolder(), "");
    ASSERT_EQ(report.status, 0) << report.errors << server.errorLog();
    EXPECT_EQ(csvBlock(report.csv, "まちがえの多い筆順"), (std::vector<std::vector<std::string>>{{"1", "右", "3", "1"}}));
    // CUPS works through its queue on its own, so the report may have ended before the page is
    // out; the PDF must not be opened before this wait succeeds.
    ASSERT_TRUE(server.waitForOutput(PATIENCE)) << server.errorLog();

    const std::string pdf = server.outputFile().string();
    // Layout mode pads the text with blanks to imitate the page, so they are taken out, and the
    // strings searched for below contain none.
    const std::string page = withoutBlanks(commandOutput({"pdftotext", "-layout", "-enc", "UTF-8", pdf, "-"}));
    EXPECT_NE(page.find("筆順のまとめ"), std::string::npos) << page;
    EXPECT_NE(page.find("1.右3画目"), std::string::npos) << page;
    // The curriculum's typeface, embedded (pdftotext would read the text even without it).
    std::string family = Typeface::programTypeface().familyName();
    // Font names inside a PDF are written without blanks, so the family name has to lose its own
    // before it can be found in the list.
    std::erase(family, ' ');
    std::istringstream fonts(commandOutput({"pdffonts", pdf}));
    bool embedded = false;
    for (std::string line; std::getline(fonts, line);)
        if (line.find(family) != std::string::npos && line.find(" yes ") != std::string::npos) embedded = true;
    EXPECT_TRUE(embedded) << commandOutput({"pdffonts", pdf});
    fs::remove_all(outputFolder());
}

// The pages are printed, but a CSV that cannot reach standard output is a failure, not "done".
TEST(ReportPrinting, ACsvThatCannotBeWrittenToStandardOutputEndsWithStatusOne) {
    if (auto missing = PrintServer::missingParts()) GTEST_SKIP() << "no private print server: " << *missing;
    PrintServer server;
    LessonDrive drive;
    testOnPc(drive, 7, {{2, {3}}});
    // The shell opens the file for the error text before it starts the program, so the folder must
    // exist by then.
    fs::create_directories(outputFolder());
    const fs::path errors = outputFolder() / "stderr.txt", settings = outputFolder() / "empty.conf";
    std::ofstream{settings};
    // Every write to /dev/full fails as on a full disk, while standard error goes to a file so the
    // message can be checked.
    const std::string command = "cd '" + (buildFolder() / "data").string() + "' && MOJITAN_CONFIG='" +
                                settings.string() + "' " +
                                "MOJITAN_DRIVE_ROOT='" + drive.root().string() + "' '" +
                                (buildFolder() / "bin" / "mojitan-report").string() + "' --drive Q >/dev/full 2>'" +
                                errors.string() + "'";
    EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 1);
    const std::string said = mojitan::testing::TempFolder::read(errors);
    EXPECT_NE(said.find("the CSV could not be written to standard output"), std::string::npos) << said;
    EXPECT_EQ(said.find("sent to the printer"), std::string::npos) << said;
    fs::remove_all(outputFolder());
}

TEST(ReportPrinting, WithoutADefaultPrinterNothingIsReadAndTheCommandSaysSo) {
    if (auto missing = PrintServer::missingParts()) GTEST_SKIP() << "no private print server: " << *missing;
    PrintServer server(QueueSetup{.isDefault = false});
    LessonDrive drive;
    const ReportRun report = runReport(drive.root(), {"--drive", "Q"}, outputFolder(), "");
    EXPECT_EQ(report.status, 1);
    EXPECT_NE(report.errors.find("failure 72"), std::string::npos) << report.errors;
    EXPECT_TRUE(report.csv.empty());
    fs::remove_all(outputFolder());
}

} // namespace
} // namespace mojitan::report::testing
