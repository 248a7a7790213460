// Every printed document keeps its marks inside the printer's printable area, as the queue's
// driver gives it: on a private cupsd whose PDF driver has the Generic PDF driver's edges
// (6.35 mm at the sides, 12.7 mm at the top and bottom) or wider ones, the teacher's table,
// a practice sheet and the lesson report come out with no ink on an edge, shrunk no more than
// the area asks; a document inside the area comes out where it was drawn.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "pages/cups_printer.h"
#include "pages/printed_page.h"
#include "print/command_line.h"
#include "shared/files/cp932.h"
#include "shared/screen/typeface.h"
#include "teacher/mistake_printout.h"
#include "tests/printing/print_server.h"
#include "tests/report/lesson_fixture.h"
#include "tests/teacher/teacher_fixture.h"

namespace mojitan::testing {
namespace {

namespace fs = std::filesystem;

constexpr Seconds PATIENCE(60);

// A page of a PDF in grey levels at 72 dots per inch: one pixel a point.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> grey;
};

Picture pageOf(const fs::path& pdf, int page, const fs::path& folder) {
    const fs::path stem = folder / ("page-" + std::to_string(page));
    commandOutput({"pdftoppm", "-r", "72", "-gray", "-f", std::to_string(page), "-l", std::to_string(page),
                   "-singlefile", pdf.string(), stem.string()});
    const std::string bytes = TempFolder::read(stem.string() + ".pgm");
    Picture picture;
    std::istringstream header(bytes);
    std::string magic;
    int levels = 0;
    header >> magic >> picture.width >> picture.height >> levels;
    const std::size_t start = static_cast<std::size_t>(header.tellg()) + 1;
    if (magic != "P5" || bytes.size() != start + static_cast<std::size_t>(picture.width) * picture.height) return {};
    picture.grey.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end());
    return picture;
}

// The box of the page's inked pixels, in points.
struct Ink {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

Ink inkOf(const Picture& p) {
    Ink ink;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.grey[static_cast<std::size_t>(y) * p.width + x] < 250) {
                ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
            }
    return ink;
}

int pageCount(const fs::path& pdf) {
    const std::string info = commandOutput({"pdfinfo", pdf.string()});
    const std::size_t at = info.find("Pages:");
    return at == std::string::npos ? 0 : std::stoi(info.substr(at + 6));
}

struct Queue {
    const char* name;
    std::string imageableArea;       // as the PPD writes it; empty: the Generic PDF driver's
    double left, top, right, bottom;  // its edges in points
};

// The teacher's table of 右 with two PCs' marks, as 印刷 prints it.
std::vector<std::string> tableLines() {
    ClassFolder share({{"右", 5}});
    share.writeRecord(7, "右", {2});
    share.writeRecord(12, "右", {1, 5});
    KeptPagesPrinter kept;
    teacher::TeacherState state;
    state.driveLetter = "Q";
    state.kanjiList[1] = "右"_sj;
    state.currentKanjiIndex = 1;
    teacher::PrinterChannel channel(kept);
    teacher::printMistakeTable(state, channel);
    return kept.pages.at(0).lines;
}

TEST(PrintableArea, EveryDocumentsMarksStayInsideTheQueuesPrintableAreaAndOneInsideItIsNeitherMovedNorShrunk) {
    SKIP_WITHOUT_PRINT_SERVER();
    const std::vector<Queue> queues{
        {"the Generic PDF driver", "", 18, 36, 18, 36},
        {"a driver with 19 mm all round", "54 54 541 788", 54, 54, 54, 54},
        {"a driver with 30 mm at the top and 40 mm at the bottom", "18 113 577 757", 18, 85, 18, 113},
    };
    const std::string font = Typeface::programTypeface().filePath();
    const std::vector<std::string> table = tableLines();
    TempFolder work;

    // What each document looks like as drawn: its saved PDF.
    const fs::path tablePdf = work.path() / "table.pdf", sheetPdf = work.path() / "sheet.pdf";
    std::ofstream(tablePdf, std::ios::binary) << pages::renderPagePdf(table, font, 0);
    {
        ClassFolder share({{"右", 5}});
        pages::CupsPrinter unused;
        std::ostringstream out, errors;
        ASSERT_EQ(print::runCommandLine({"--category", "テスト", "--kanji", "右", "--output", sheetPdf.string()}, unused,
                                        out, errors),
                  0)
            << errors.str();
    }
    report::testing::LessonDrive drive;
    report::testing::testOnPc(drive, 3, {{2, {2}}, {3, {}}});
    const report::testing::ReportRun saved = report::testing::runReport(drive.root(), {"--drive", "Q"}, work.path() / "saved");
    ASSERT_EQ(saved.status, 0) << saved.errors;

    for (const Queue& queue : queues) {
        SCOPED_TRACE(queue.name);
        PrintServer server(QueueSetup{.a4ImageableArea = queue.imageableArea});
        struct Printed {
            const char* name;
            fs::path drawn, printed;
        };
        std::vector<Printed> documents;
        auto take = [&](const char* name, const fs::path& drawn) {
            EXPECT_TRUE(server.waitForOutput(PATIENCE)) << server.errorLog();
            const fs::path kept = work.path() / (std::string(name) + "-printed.pdf");
            fs::rename(server.outputFile(), kept);
            documents.push_back({name, drawn, kept});
        };
        {
            pages::CupsPrinter printer(font, 0);
            printer.printPage(table, "まちがえやすい筆順調べ"_sj, std::source_location::current());
            take("table", tablePdf);
        }
        {
            ClassFolder share({{"右", 5}});
            pages::CupsPrinter printer;
            std::ostringstream out, errors;
            ASSERT_EQ(print::runCommandLine({"--category", "テスト", "--kanji", "右"}, printer, out, errors), 0) << errors.str();
            take("sheet", sheetPdf);
        }
        {
            const report::testing::ReportRun printed =
                report::testing::runReport(drive.root(), {"--drive", "Q"}, work.path() / "printed", "");
            ASSERT_EQ(printed.status, 0) << printed.errors;
            take("report", saved.pdf);
        }

        for (const Printed& document : documents) {
            SCOPED_TRACE(document.name);
            const int pages = pageCount(document.drawn);
            ASSERT_GT(pages, 0);
            ASSERT_EQ(pageCount(document.printed), pages);
            for (int page = 1; page <= pages; ++page) {
                SCOPED_TRACE("page " + std::to_string(page));
                const Picture drawn = pageOf(document.drawn, page, work.path()),
                              printed = pageOf(document.printed, page, work.path());
                ASSERT_GT(printed.width, 0);
                const Ink was = inkOf(drawn), is = inkOf(printed);
                ASSERT_GE(is.right, 0) << "a page with nothing on it";
                // One pixel of antialiasing either side of an edge.
                EXPECT_GE(is.left, queue.left - 1);
                EXPECT_GE(is.top, queue.top - 1);
                EXPECT_LE(is.right + 1, printed.width - queue.right + 1);
                EXPECT_LE(is.bottom + 1, printed.height - queue.bottom + 1);
                const bool wasInside = was.left >= queue.left && was.top >= queue.top &&
                                       was.right + 1 <= printed.width - queue.right &&
                                       was.bottom + 1 <= printed.height - queue.bottom;
                if (wasInside) {
                    // Neither moved nor shrunk (the scheduler's filter centres A4's 595.3 pt on
                    // its 595 pt, a fraction of a pixel).
                    EXPECT_NEAR(is.left, was.left, 1);
                    EXPECT_NEAR(is.top, was.top, 1);
                    EXPECT_NEAR(is.right, was.right, 1);
                    EXPECT_NEAR(is.bottom, was.bottom, 1);
                } else {
                    // Shrunk only as far as the area's width or height asks.
                    const double areaWidth = printed.width - queue.left - queue.right,
                                 areaHeight = printed.height - queue.top - queue.bottom;
                    const double scale = std::min({1.0, areaWidth / was.width(), areaHeight / was.height()});
                    EXPECT_NEAR(is.width(), was.width() * scale, 2.5);
                    EXPECT_NEAR(is.height(), was.height() * scale, 2.5);
                }
            }
        }
    }
}

} // namespace
} // namespace mojitan::testing
