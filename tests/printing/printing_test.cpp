// Printing on a real print service: a private cupsd with a default queue on a file: device.
// The page that comes out is read back with poppler's tools: one page, the typeface
// embedded, the 51 lines in their columns. Without a default printer, without a scheduler or
// with a queue that refuses jobs, the program reports the failure with its code.

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <sstream>

#include "pages/cups_printer.h"
#include "pages/printed_page.h"
#include "shared/screen/typeface.h"
#include "teacher/mistake_printout.h"
#include "tests/printing/print_server.h"
#include "tests/support/failure_matchers.h"
#include "tests/teacher/teacher_fixture.h"
#include "tests/teacher/teacher_run.h"

namespace mojitan::testing {
namespace {

constexpr Seconds PATIENCE(60);

teacher::TeacherState stateFor(const std::string& kanjiUtf8) {
    teacher::TeacherState state;
    state.driveLetter = std::string(1, SHARE_DRIVE);
    state.kanjiList[1] = toCp932(kanjiUtf8);
    state.currentKanjiIndex = 1;
    return state;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A line as it can be read back from the page: a full-width blank has no glyph, so it shows
// as the two columns it takes; nothing at the end of a line shows at all.
std::string asReadBack(const std::string& cp932Line) {
    std::string s = cp932ToUtf8(cp932Line);
    for (std::size_t at; (at = s.find("　")) != std::string::npos;) s.replace(at, std::string("　").size(), "  ");
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The UTF-8 characters of a text, one string each.
std::vector<std::string> charactersOf(const std::string& utf8) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        out.push_back(utf8.substr(i, length));
        i += length;
    }
    return out;
}

// The page as the printed PDF shows it: every word pdftotext finds, put back at the row and
// column of the grid its position gives, each character as wide as its CP932 bytes.
std::vector<std::string> gridOfPrintedPage(const std::string& pdf, const pages::PageGeometry& g, int lineCount) {
    const std::regex word(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="[0-9.]+" yMax="([0-9.]+)">([^<]*)</word>)re");
    const std::string xhtml = commandOutput({"pdftotext", "-bbox", pdf, "-"});
    std::vector<std::vector<std::string>> cells(static_cast<std::size_t>(lineCount));
    for (auto it = std::sregex_iterator(xhtml.begin(), xhtml.end(), word); it != std::sregex_iterator(); ++it) {
        const double xMin = std::stod((*it)[1]), yMiddle = (std::stod((*it)[2]) + std::stod((*it)[3])) / 2;
        // A word's box lies about its row's middle; a glyph starts near the left of its cell.
        const int row = static_cast<int>(std::floor((yMiddle - g.top) / g.linePitch));
        int column = static_cast<int>(std::floor((xMin - g.left) / g.columnWidth + 0.5));
        if (row < 0 || row >= lineCount) {
            ADD_FAILURE() << "a word off the grid's rows: " << (*it)[4];
            continue;
        }
        std::vector<std::string>& line = cells[static_cast<std::size_t>(row)];
        for (const std::string& character : charactersOf((*it)[4].str())) {
            const int width = static_cast<int>(toCp932(character).size());
            if (static_cast<int>(line.size()) < column + width) line.resize(static_cast<std::size_t>(column + width), " ");
            line[static_cast<std::size_t>(column)] = character;
            if (width == 2) line[static_cast<std::size_t>(column + 1)] = "";
            column += width;
        }
    }
    std::vector<std::string> lines;
    for (const auto& line : cells) {
        std::string text;
        for (const std::string& cell : line) text += cell;
        lines.push_back(text);
    }
    return lines;
}

TEST(Printing, APageOnTheDefaultPrinterHoldsTheLinesInTheirColumnsInTheEmbeddedTypeface) {
    SKIP_WITHOUT_PRINT_SERVER();
    ClassFolder share({{"右", 5}});
    share.writeRecord(7, "右", {2});
    share.writeRecord(12, "右", {});
    PrintServer server;
    pages::CupsPrinter printer;
    teacher::PrinterChannel channel(printer);
    teacher::TeacherState state = stateFor("右");
    teacher::printMistakeTable(state, channel);
    ASSERT_TRUE(server.waitForOutput(PATIENCE)) << server.errorLog();
    const std::string pdf = server.outputFile().string();

    const std::string info = commandOutput({"pdfinfo", pdf});
    EXPECT_TRUE(std::regex_search(info, std::regex("Pages: +1\n"))) << info;
    EXPECT_TRUE(std::regex_search(info, std::regex("Page size: +59[56].* x 84[12].* pts \\(A4\\)"))) << info;

    // The window's typeface, embedded (pdftotext would read the text even without it).
    std::string family = Typeface::programTypeface().familyName();
    std::erase(family, ' ');
    const std::vector<std::string> fonts = linesOf(commandOutput({"pdffonts", pdf}));
    ASSERT_GE(fonts.size(), 3u);
    bool embedded = false;
    for (std::size_t i = 2; i < fonts.size(); ++i) {
        std::stringstream columns(fonts[i]);
        std::string name, word;
        columns >> name;
        std::vector<std::string> rest;
        while (columns >> word) rest.push_back(word);
        // name type [encoding] emb sub uni object ID: emb is the fifth field from the end.
        if (name.find(family) != std::string::npos && rest.size() >= 5 && rest[rest.size() - 5] == "yes") embedded = true;
    }
    EXPECT_TRUE(embedded) << commandOutput({"pdffonts", pdf});

    // Each line in its row and columns, as the line builder made it.
    testing::KeptPagesPrinter kept;
    teacher::PrinterChannel keptChannel(kept);
    teacher::TeacherState again = stateFor("右");
    teacher::printMistakeTable(again, keptChannel);
    ASSERT_EQ(kept.pages.size(), 1u);
    const std::vector<std::string>& expected = kept.pages[0].lines;
    ASSERT_EQ(expected.size(), 51u);
    int columns = 0;
    for (const std::string& line : expected) columns = std::max(columns, pages::columnsOf(line));
    const pages::PageGeometry geometry = pages::PageGeometry::forText(51, columns);
    const std::vector<std::string> printed = gridOfPrintedPage(pdf, geometry, 51);
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(printed[i], asReadBack(expected[i])) << "line " << i + 1;

    // The job carries the kanji in its name.
    cups_job_t* jobs = nullptr;
    const int jobCount = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, PrintServer::QUEUE, 0, CUPS_WHICHJOBS_ALL);
    ASSERT_EQ(jobCount, 1);
    EXPECT_STREQ(jobs[0].title, "まちがえやすい筆順調べ 右");
    cupsFreeJobs(jobCount, jobs);

    // The page as a picture, to look at.
    EXPECT_EQ(runCommand({"pdftoppm", "-png", "-r", "110", "-singlefile", pdf,
                          snapshotPath("teacher-printout").string()},
                         {}, PATIENCE),
              0);
}

// The program's own report when 印刷 is pressed: the code in its log and on the screen.
struct PrintPress {
    std::optional<int> status;
    std::string log;
};
PrintPress pressPrint() {
    Script script;
    pickKanji(script, 100, 1).at(1500).moveTo(760, 15).click().at(2500).key().at(3000).close();
    TeacherRun run(std::move(script));
    pages::CupsPrinter printer;
    ::testing::internal::CaptureStderr();
    PrintPress press;
    press.status = run.run(printer);
    press.log = ::testing::internal::GetCapturedStderr();
    return press;
}

TEST(Printing, NoDefaultPrinterEndsTheProgramWithItsReportAndTheRecordsStay) {
    SKIP_WITHOUT_PRINT_SERVER();
    ClassFolder share({{"右", 5}});
    share.writeRecord(7, "右", {2});
    PrintServer server(QueueSetup{.isDefault = false});
    const PrintPress press = pressPrint();
    EXPECT_EQ(press.status, std::optional<int>(1));
    EXPECT_NE(press.log.find("failure 72 "), std::string::npos) << press.log;
    EXPECT_FALSE(std::filesystem::exists(server.outputFile()));
    // Started again, the teacher sees the same records.
    EXPECT_EQ(share.recordBytes(7), std::string("\x40\x00\x00", 3) + "右"_sj);
}

TEST(Printing, ADefaultInstanceOfTheQueuePrintsOnTheQueue) {
    SKIP_WITHOUT_PRINT_SERVER();
    ClassFolder share({{"右", 5}});
    PrintServer server(QueueSetup{.isDefault = false});
    ::setenv("LPDEST", (std::string(PrintServer::QUEUE) + "/draft").c_str(), 1);
    pages::CupsPrinter printer;
    teacher::PrinterChannel channel(printer);
    teacher::TeacherState state = stateFor("右");
    teacher::printMistakeTable(state, channel);
    ::unsetenv("LPDEST");
    EXPECT_TRUE(server.waitForOutput(PATIENCE)) << server.errorLog();
}

TEST(Printing, NoSchedulerIsThePrinterNotReady) {
    SKIP_WITHOUT_PRINT_SERVER();
    ClassFolder share({{"右", 5}});
    ::setenv("CUPS_SERVER", ("localhost:" + std::to_string(freeLoopbackPort())).c_str(), 1);
    ::setenv("HOME", share.folder().path().c_str(), 1);
    ::unsetenv("LPDEST");
    ::unsetenv("PRINTER");
    useServerFromEnvironment();
    const PrintPress press = pressPrint();
    EXPECT_EQ(press.status, std::optional<int>(1));
    EXPECT_NE(press.log.find("failure 72 "), std::string::npos) << press.log;
}

TEST(Printing, AQueueThatRefusesJobsIsReportedAsAFailedPrint) {
    SKIP_WITHOUT_PRINT_SERVER();
    ClassFolder share({{"右", 5}});
    PrintServer server(QueueSetup{.isDefault = true, .accepting = false});
    const PrintPress press = pressPrint();
    EXPECT_EQ(press.status, std::optional<int>(1));
    EXPECT_NE(press.log.find("failure 27 "), std::string::npos) << press.log;
}

} // namespace
} // namespace mojitan::testing
