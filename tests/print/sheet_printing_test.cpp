// The practice sheets on a real print service: a private cupsd with a default queue on a
// file: device. A category goes out as one job of all its pages in the embedded typeface;
// without a default printer, without a scheduler or with a queue that refuses jobs, the
// failure's code is reported (on the screen, then the category screen is back; from the
// command line, as the exit status).

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "pages/cups_printer.h"
#include "print/command_line.h"
#include "print/print_program.h"
#include "shared/screen/typeface.h"
#include "tests/print/print_fixture.h"
#include "tests/printing/print_server.h"
#include "tests/teacher/teacher_fixture.h"

namespace mojitan::testing {
namespace {

constexpr Seconds PATIENCE(60);

int pagesOf(const std::string& pdf) {
    std::smatch m;
    const std::string info = commandOutput({"pdfinfo", pdf});
    return std::regex_search(info, m, std::regex("Pages: +([0-9]+)")) ? std::stoi(m[1]) : -1;
}

TEST(SheetPrinting, ACategoryGoesToTheDefaultPrinterAsOneJobOfAllItsPages) {
    SKIP_WITHOUT_PRINT_SERVER();
    ClassFolder share({{"右", 5}, {"左", 5}, {"森", 12}, {"競", 20}, {"一", 1}});
    PrintServer server;
    pages::CupsPrinter printer;
    std::ostringstream out, errors;
    ASSERT_EQ(print::runCommandLine({"--category", "テスト"}, printer, out, errors), 0) << errors.str();
    ASSERT_TRUE(server.waitForOutput(PATIENCE)) << server.errorLog();
    const std::string pdf = server.outputFile().string();
    EXPECT_EQ(pagesOf(pdf), 2);
    const std::string info = commandOutput({"pdfinfo", pdf});
    EXPECT_TRUE(std::regex_search(info, std::regex("Page size: +59[56].* x 84[12].* pts \\(A4\\)"))) << info;
    const std::string fonts = commandOutput({"pdffonts", pdf});
    std::string family = Typeface::programTypeface().familyName();
    std::erase(family, ' ');
    EXPECT_NE(fonts.find(family), std::string::npos) << fonts;
    EXPECT_EQ(fonts.find(" no "), std::string::npos) << "every face embedded:\n" << fonts;
    const std::string text = commandOutput({"pdftotext", pdf, "-"});
    for (const char* kanji : {"右", "左", "森", "競", "一"}) EXPECT_NE(text.find(kanji), std::string::npos) << kanji;

    cups_job_t* jobs = nullptr;
    const int jobCount = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, PrintServer::QUEUE, 0, CUPS_WHICHJOBS_ALL);
    ASSERT_EQ(jobCount, 1);
    EXPECT_STREQ(jobs[0].title, "筆順プリント テスト");
    cupsFreeJobs(jobCount, jobs);
}

TEST(SheetPrinting, NoDefaultPrinterARefusingQueueOrNoSchedulerAreReportedWithTheirCodes) {
    SKIP_WITHOUT_PRINT_SERVER();
    struct Case {
        const char* name;
        std::optional<QueueSetup> queue;  // nothing: no scheduler at all
        int code;
    };
    const std::vector<Case> cases{
        {"no default printer", QueueSetup{.isDefault = false}, 72},
        {"a queue that refuses jobs", QueueSetup{.isDefault = true, .accepting = false}, 27},
        {"no scheduler", std::nullopt, 72},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClassFolder share({{"右", 5}});
        std::optional<PrintServer> server;
        if (c.queue) {
            server.emplace(*c.queue);
        } else {
            ::setenv("CUPS_SERVER", ("localhost:" + std::to_string(freeLoopbackPort())).c_str(), 1);
            ::setenv("HOME", share.folder().path().c_str(), 1);
            ::unsetenv("LPDEST");
            ::unsetenv("PRINTER");
            useServerFromEnvironment();
        }

        // From the command line: the code is the exit status.
        {
            pages::CupsPrinter printer;
            std::ostringstream out, errors;
            EXPECT_EQ(print::runCommandLine({"--category", "テスト", "--kanji", "右"}, printer, out, errors), c.code)
                << errors.str();
        }

        // From the window: the report, and after a key the category screen again.
        Script script;
        script.at(100);
        clickCategory(script, 1).wait(150);
        clickKanji(script, 1).wait(150);
        clickOn(script, print::PRINT_BUTTON).wait(2000);
        script.key().wait(300);
        const double back = script.cursorMs();
        script.close();
        PrintRun run(std::move(script));
        auto categoryScreen = run.backend->pictureAt(back);
        pages::CupsPrinter printer;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(run.run(printer), std::nullopt);
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("mojitan-print: failure " + std::to_string(c.code) + " "), std::string::npos) << log;
        EXPECT_GT(countColour(*categoryScreen, 101, 151, 399, 199, paletteColour(3)), 10000) << "the category screen";
        if (server) {
            EXPECT_FALSE(std::filesystem::exists(server->outputFile()));
        }
    }
}

} // namespace
} // namespace mojitan::testing
