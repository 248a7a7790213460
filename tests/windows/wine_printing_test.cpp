// The Windows build's printing and saved documents under wine, against the Linux build's. A
// private cupsd on loopback is wine's default printer (CUPS_SERVER; a file: queue with the
// Generic PDF driver): wine's PostScript driver hands each job to it and the page that comes
// out is read back. cairo's win32 printing surface sends text as outlines, so the pages are
// compared as pictures with the Linux build's PDF of the same document: the teacher's table,
// a practice sheet, and the lesson report as the Linux build prints it on the same queue.
// Without a default printer a job ends with 72, on a queue that refuses jobs with 27. mojitan-print --output and mojitan-report --output write
// PDFs whose text and fonts poppler reads as it reads the Linux build's; a device takes the
// document in place and a folder is refused with 75.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "pages/printed_page.h"
#include "shared/files/cp932.h"
#include "shared/screen/typeface.h"
#include "teacher/mistake_printout.h"
#include "tests/printing/print_server.h"
#include "tests/report/lesson_fixture.h"
#include "tests/teacher/teacher_fixture.h"

namespace mojitan {
namespace {

namespace fs = std::filesystem;
using testing::Seconds;

constexpr Seconds PATIENCE(120);  // wine's first job in a fresh prefix takes seconds

fs::path layout() { return fs::path(MOJITAN_WINDOWS_BUILD) / "Mojitan"; }
fs::path windowsBin() { return fs::path(MOJITAN_WINDOWS_BUILD) / "bin"; }
fs::path linuxCurriculum() { return fs::path(MOJITAN_BINARY_DIR) / "data"; }

bool windowsBuildRequired() {
    const char* required = std::getenv("MOJITAN_REQUIRE_WINDOWS");
    return required != nullptr && std::string(required) == "1";
}

std::string fileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// A wine prefix of the test's own under the build tree, with drive Q mapped to a folder.
class WinePrefix {
public:
    explicit WinePrefix(const std::string& name) : folder_(fs::path(MOJITAN_BINARY_DIR) / name) {}

    bool mapDrive(char letter, const fs::path& target) const {
        return testing::runCommand({"bash", wineEnv(), folder_.string(), "drive", std::string(1, letter), target.string()},
                                   {}, Seconds(180)) == 0;
    }

    struct Run {
        int status = -1;
        std::string out, errors;
    };
    // A Windows program run in `folder` under wine; the environment of this process (its
    // CUPS_SERVER) and `extraEnv`.
    Run run(const fs::path& program, const std::vector<std::string>& arguments, const fs::path& folder,
            const std::vector<std::string>& extraEnv = {}) const {
        const fs::path out = folder_ / "run-stdout", errors = folder_ / "run-stderr";
        fs::create_directories(folder_);
        // Nothing of the Linux tests' own settings reaches the Windows programs.
        std::string command = "unset MOJITAN_DRIVE_ROOT MOJITAN_CONFIG MOJITAN_CALLER_FOLDER MOJITAN_CURRICULUM; cd " +
                              quoted(folder.string()) + " && exec " + quoted(MOJITAN_WINE_RUN) + " " +
                              quoted(folder_.string()) + " " + quoted(program.string());
        for (const std::string& argument : arguments) command += " " + quoted(argument);
        command += " >" + quoted(out.string()) + " 2>" + quoted(errors.string());
        Run result;
        result.status = testing::runCommand({"bash", "-c", command}, extraEnv, PATIENCE);
        result.out = fileBytes(out);
        result.errors = fileBytes(errors);
        return result;
    }
    void stop() const { testing::runCommand({"bash", wineEnv(), folder_.string(), "stop"}, {}, Seconds(30)); }

private:
    static std::string wineEnv() { return std::string(MOJITAN_SOURCE_DIR) + "/setup/windows/wine_env.sh"; }
    fs::path folder_;
};

// A page of a PDF as poppler renders it, in grey levels.
struct PagePicture {
    int width = 0, height = 0;
    std::vector<unsigned char> grey;
    unsigned char at(int x, int y) const { return grey[static_cast<std::size_t>(y) * width + x]; }
};

constexpr int RESOLUTION = 100;  // dots per inch

PagePicture renderedPage(const fs::path& pdf, int page) {
    const fs::path stem = pdf.parent_path() / (pdf.stem().string() + "-page");
    const std::string number = std::to_string(page);
    testing::runCommand({"pdftoppm", "-r", std::to_string(RESOLUTION), "-gray", "-f", number, "-l", number,
                         "-singlefile", pdf.string(), stem.string()},
                        {}, Seconds(60));
    const std::string bytes = fileBytes(stem.string() + ".pgm");
    PagePicture picture;
    std::size_t at = 0;
    auto field = [&] {
        while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
        std::size_t end = at;
        while (end < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[end]))) ++end;
        const std::string text = bytes.substr(at, end - at);
        at = end;
        return text;
    };
    if (field() != "P5") return picture;
    picture.width = std::stoi(field());
    picture.height = std::stoi(field());
    field();  // the largest level
    ++at;
    picture.grey.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end());
    if (picture.grey.size() != static_cast<std::size_t>(picture.width) * picture.height) picture = {};
    return picture;
}

int pageCount(const fs::path& pdf) {
    const std::string info = testing::commandOutput({"pdfinfo", pdf.string()});
    std::smatch match;
    return std::regex_search(info, match, std::regex("Pages:\\s+(\\d+)")) ? std::stoi(match[1]) : 0;
}

// Inked pixels of either page that the other does not ink within a pixel's reach: none for
// the same page, at most a few for the same drawing rasterized by two printing paths
// (antialiasing, a picture's scaling, an outline's rounding), some tens for a single mark
// out of place.
struct InkComparison {
    long inked = 0, astray = 0;
};
InkComparison compareInk(const PagePicture& a, const PagePicture& b) {
    constexpr int INK = 128, NEAR_INK = 200;
    auto inkNear = [](const PagePicture& p, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx, ny = y + dy;
                if (nx >= 0 && ny >= 0 && nx < p.width && ny < p.height && p.at(nx, ny) < NEAR_INK) return true;
            }
        return false;
    };
    InkComparison c;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const bool inA = a.at(x, y) < INK, inB = b.at(x, y) < INK;
            c.inked += inA + inB;
            c.astray += (inA && !inkNear(b, x, y)) + (inB && !inkNear(a, x, y));
        }
    return c;
}

// The most ink out of place two renderings of the same page may show (measured under wine 8:
// none on the table, a sheet and a report; one mark changed on the table: 39).
constexpr long MOST_ASTRAY = 8;

// The printed document's pages against the Linux build's PDF of it, page by page.
void expectSamePages(const fs::path& printed, const fs::path& expected) {
    const int pages = pageCount(expected);
    ASSERT_GT(pages, 0) << expected;
    ASSERT_EQ(pageCount(printed), pages) << "the job's pages";
    const std::string info = testing::commandOutput({"pdfinfo", printed.string()});
    EXPECT_NE(info.find("(A4)"), std::string::npos) << "A4 whatever the queue's default paper:\n" << info;
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(printed.filename().string() + " page " + std::to_string(page));
        const PagePicture got = renderedPage(printed, page), want = renderedPage(expected, page);
        ASSERT_GT(want.width, 0);
        ASSERT_EQ(got.width, want.width);
        ASSERT_EQ(got.height, want.height);
        const InkComparison c = compareInk(got, want);
        std::printf("%s page %d: %ld of %ld inked pixels out of place\n", printed.filename().c_str(), page, c.astray,
                    c.inked);
        EXPECT_GT(c.inked, 1000) << "a page with nothing on it";
        EXPECT_LE(c.astray, MOST_ASTRAY);
    }
}

class WinePrinting : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(layout() / "mojitan-print.exe") || !fs::exists(windowsBin() / "wine_table_job.exe")) {
            if (windowsBuildRequired()) FAIL() << "no Windows build in " << MOJITAN_WINDOWS_BUILD << " (make windows)";
            GTEST_SKIP() << "no Windows build in " << MOJITAN_WINDOWS_BUILD << " (make windows)";
        }
        SKIP_WITHOUT_PRINT_SERVER();
        ASSERT_TRUE(fs::exists(linuxCurriculum() / "種類.txt")) << "no curriculum in " << linuxCurriculum();
        std::random_device random;
        work_ = fs::temp_directory_path() / ("mojitan-wine-print-" + std::to_string(random()));
        fs::create_directories(work_);
    }
    void TearDown() override {
        std::error_code ignored;
        if (!work_.empty()) fs::remove_all(work_, ignored);
    }

    // The page the queue wrote for the job just sent, kept under `name`.
    fs::path takeJob(const testing::PrintServer& server, const std::string& name) {
        EXPECT_TRUE(server.waitForOutput(PATIENCE)) << server.errorLog();
        const fs::path kept = work_ / name;
        std::error_code error;
        fs::copy_file(server.outputFile(), kept, fs::copy_options::overwrite_existing, error);
        fs::remove(server.outputFile(), error);
        return kept;
    }

    fs::path work_;
};

TEST_F(WinePrinting, TheTablesSheetsAndReportsJobsComeOutAsTheLinuxBuildsPages) {
    const std::string font = Typeface::programTypeface().filePath();
    testing::PrintServer server;
    WinePrefix wine("wine-print-jobs");

    // The teacher's table of 右: PC 7 missed stroke 2, PC 12 strokes 1 and 5.
    {
        testing::ClassFolder share({{"右", 5}});
        share.writeRecord(7, "右", {2});
        share.writeRecord(12, "右", {1, 5});
        testing::KeptPagesPrinter kept;
        teacher::TeacherState state;
        state.driveLetter = "Q";
        state.kanjiList[1] = "右"_sj;
        state.currentKanjiIndex = 1;
        teacher::PrinterChannel channel(kept);
        teacher::printMistakeTable(state, channel);
        ASSERT_EQ(kept.pages.size(), 1u);
        ASSERT_EQ(kept.pages[0].lines.size(), 51u);
        const fs::path linuxPage = work_ / "table-linux.pdf";
        std::ofstream(linuxPage, std::ios::binary) << pages::renderPagePdf(kept.pages[0].lines, font, 0);

        // The comparison sees a single mark: the page with PC 7's stroke 3 missed too.
        {
            testing::KeptPagesPrinter other;
            share.writeRecord(7, "右", {2, 3});
            teacher::PrinterChannel otherChannel(other);
            teacher::TeacherState again = state;
            teacher::printMistakeTable(again, otherChannel);
            share.writeRecord(7, "右", {2});
            const fs::path otherPage = work_ / "table-other.pdf";
            std::ofstream(otherPage, std::ios::binary) << pages::renderPagePdf(other.pages.at(0).lines, font, 0);
            EXPECT_GT(compareInk(renderedPage(otherPage, 1), renderedPage(linuxPage, 1)).astray, 2 * MOST_ASTRAY);
        }

        ASSERT_TRUE(wine.mapDrive('q', share.recordFolder().parent_path()));
        const auto job = wine.run(windowsBin() / "wine_table_job.exe", {"右", "Z:" + font}, share.folder().path());
        ASSERT_EQ(job.status, 0) << job.errors;
        const fs::path printed = takeJob(server, "table-wine.pdf");
        expectSamePages(printed, linuxPage);
    }

    // A practice sheet of 右, as the Linux build writes it.
    {
        const fs::path linuxSheet = work_ / "sheet-linux.pdf";
        ASSERT_EQ(testing::runCommand({"bash", "-c", "cd " + quoted(linuxCurriculum().string()) + " && exec " +
                                                         quoted((fs::path(MOJITAN_BINARY_DIR) / "bin" / "mojitan-print").string()) +
                                                         " --category 1年生 --kanji 右 --output " + quoted(linuxSheet.string()) +
                                                         " >/dev/null"},
                                      {}, PATIENCE),
                  0);
        const auto job = wine.run(layout() / "mojitan-print.exe", {"--category", "1年生", "--kanji", "右"}, work_);
        ASSERT_EQ(job.status, 0) << job.errors;
        EXPECT_NE(job.out.find("1 page sent to the default printer"), std::string::npos) << job.out;
        expectSamePages(takeJob(server, "sheet-wine.pdf"), linuxSheet);
    }

    // The lesson report of a drive where two PCs tested: one job of its pages, its CSV on
    // standard output as the Linux build writes it.
    {
        report::testing::LessonDrive drive;
        report::testing::testOnPc(drive, 3, {{2, {2}}, {3, {}}});
        report::testing::testOnPc(drive, 9, {{2, {2, 4}}});
        const report::testing::ReportRun linux = report::testing::runReport(drive.root(), {"--drive", "Q"}, work_ / "linux-report");
        ASSERT_EQ(linux.status, 0) << linux.errors;

        // Its page number lies in the queue's bottom edge (12.7 mm): both builds move the
        // pages into the printable area alike, the Linux build from the queue's margins, the
        // Windows build from the driver's.
        const report::testing::ReportRun linuxPrinted =
            report::testing::runReport(drive.root(), {"--drive", "Q"}, work_ / "linux-report-printed", "");
        ASSERT_EQ(linuxPrinted.status, 0) << linuxPrinted.errors;
        const fs::path linuxJob = takeJob(server, "report-linux.pdf");

        ASSERT_TRUE(wine.mapDrive('q', drive.q()));
        const auto job = wine.run(layout() / "mojitan-report.exe", {"--drive", "Q"}, work_);
        ASSERT_EQ(job.status, 0) << job.errors;
        EXPECT_EQ(job.out, linux.csv) << "the CSV on standard output";
        expectSamePages(takeJob(server, "report-wine.pdf"), linuxJob);
    }
    wine.stop();
}

// The page's inked pixels lie inside the edges, in points (a pixel's antialiasing beyond).
void expectInkInside(const fs::path& pdf, double left, double top, double right, double bottom) {
    const PagePicture page = renderedPage(pdf, 1);
    ASSERT_GT(page.width, 0);
    const double dots = RESOLUTION / 72.0;
    long outside = 0, inked = 0;
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x)
            if (page.at(x, y) < 250) {
                ++inked;
                outside += x + 1 < left * dots || y + 1 < top * dots || x > page.width - right * dots ||
                           y > page.height - bottom * dots;
            }
    EXPECT_GT(inked, 1000) << pdf;
    EXPECT_EQ(outside, 0) << pdf << ": inked pixels on the printer's edges";
}

TEST_F(WinePrinting, OnADriverWithWideEdgesTheReportAndTheTableStayInsideItsPrintableAreaAsOnLinux) {
    // 19 mm all round: the report's page number and the table's first columns lie in it.
    testing::PrintServer server(testing::QueueSetup{.a4ImageableArea = "54 54 541 788"});
    WinePrefix wine("wine-print-margins");
    report::testing::LessonDrive drive;
    report::testing::testOnPc(drive, 3, {{2, {2}}, {3, {}}});
    const report::testing::ReportRun linux = report::testing::runReport(drive.root(), {"--drive", "Q"}, work_ / "linux", "");
    ASSERT_EQ(linux.status, 0) << linux.errors;
    const fs::path linuxJob = takeJob(server, "report-linux.pdf");
    expectInkInside(linuxJob, 54, 54, 54, 54);
    ASSERT_TRUE(wine.mapDrive('q', drive.q()));
    const auto job = wine.run(layout() / "mojitan-report.exe", {"--drive", "Q"}, work_);
    ASSERT_EQ(job.status, 0) << job.errors;
    const fs::path wineJob = takeJob(server, "report-wine.pdf");
    expectInkInside(wineJob, 54, 54, 54, 54);
    expectSamePages(wineJob, linuxJob);

    testing::ClassFolder share({{"右", 5}});
    share.writeRecord(7, "右", {2});
    ASSERT_TRUE(wine.mapDrive('q', share.recordFolder().parent_path()));
    const auto table = wine.run(windowsBin() / "wine_table_job.exe",
                                {"右", "Z:" + Typeface::programTypeface().filePath()}, share.folder().path());
    ASSERT_EQ(table.status, 0) << table.errors;
    expectInkInside(takeJob(server, "table-wine.pdf"), 54, 54, 54, 54);
    wine.stop();
}

TEST_F(WinePrinting, WithoutADefaultPrinterAJobEndsWith72AndOnAQueueThatRefusesJobsWith27) {
    // A prefix that never met a printer, its print service not there.
    {
        WinePrefix alone("wine-print-none");
        const auto job = alone.run(layout() / "mojitan-print.exe", {"--category", "1年生", "--kanji", "右"}, work_,
                                   {"CUPS_SERVER=localhost:" + std::to_string(testing::freeLoopbackPort())});
        EXPECT_EQ(job.status, 72) << job.errors;
        EXPECT_NE(job.errors.find("no default printer"), std::string::npos) << job.errors;
        alone.stop();
    }
    testing::PrintServer server(testing::QueueSetup{.isDefault = true, .accepting = false});
    WinePrefix wine("wine-print-failures");
    const auto sheet = wine.run(layout() / "mojitan-print.exe", {"--category", "1年生", "--kanji", "右"}, work_);
    EXPECT_EQ(sheet.status, 27) << sheet.errors;
    EXPECT_NE(sheet.errors.find("refused the job"), std::string::npos) << sheet.errors;
    // The table's job likewise, from its class folder.
    testing::ClassFolder share({{"右", 5}});
    share.writeRecord(7, "右", {2});
    ASSERT_TRUE(wine.mapDrive('q', share.recordFolder().parent_path()));
    const auto table = wine.run(windowsBin() / "wine_table_job.exe",
                                {"右", "Z:" + Typeface::programTypeface().filePath()}, share.folder().path());
    EXPECT_EQ(table.status, 27) << table.errors;
    EXPECT_FALSE(fs::exists(server.outputFile()));
    wine.stop();
}

// pdftotext's text and pdffonts' list of a PDF.
struct PdfReading {
    std::string text, fonts;
};
PdfReading readPdf(const fs::path& pdf) {
    PdfReading reading;
    reading.text = testing::commandOutput({"pdftotext", "-layout", "-enc", "UTF-8", pdf.string(), "-"});
    reading.fonts = testing::commandOutput({"pdffonts", pdf.string()});
    return reading;
}

TEST_F(WinePrinting, SavedDocumentsReadAsTheLinuxBuildsAndGoWhereTheyAreNamed) {
    WinePrefix wine("wine-print-files");
    const fs::path linuxSheet = work_ / "sheet-linux.pdf";
    ASSERT_EQ(testing::runCommand({"bash", "-c", "cd " + quoted(linuxCurriculum().string()) + " && exec " +
                                                     quoted((fs::path(MOJITAN_BINARY_DIR) / "bin" / "mojitan-print").string()) +
                                                     " --category 1年生 --output " + quoted(linuxSheet.string()) +
                                                     " >/dev/null"},
                                  {}, PATIENCE),
              0);
    // A relative name from the folder the command is given in (the program reads its
    // curriculum beside itself), over a file that is there.
    const fs::path caller = work_ / "class 1 組";
    fs::create_directories(caller);
    std::ofstream(caller / "1年生.pdf") << "an old sheet";
    const auto sheet = wine.run(layout() / "mojitan-print.exe", {"--category", "1年生", "--output", "1年生.pdf"}, caller);
    ASSERT_EQ(sheet.status, 0) << sheet.errors;
    const PdfReading wineSheet = readPdf(caller / "1年生.pdf"), linuxReading = readPdf(linuxSheet);
    EXPECT_EQ(wineSheet.text, linuxReading.text);
    EXPECT_NE(wineSheet.fonts.find("KleeOne-SemiBold"), std::string::npos) << wineSheet.fonts;
    EXPECT_NE(wineSheet.fonts.find(" yes "), std::string::npos) << "embedded:\n" << wineSheet.fonts;
    EXPECT_EQ(pageCount(caller / "1年生.pdf"), pageCount(linuxSheet));
    for (const auto& entry : fs::directory_iterator(caller))
        EXPECT_EQ(entry.path().filename(), fs::path("1年生.pdf")) << "no temporary file left";

    // The lesson report and its CSV beside it, as the Linux build saves them.
    report::testing::LessonDrive drive;
    report::testing::testOnPc(drive, 5, {{2, {3}}});
    const report::testing::ReportRun linux = report::testing::runReport(drive.root(), {"--drive", "Q"}, work_ / "linux-report");
    ASSERT_EQ(linux.status, 0) << linux.errors;
    ASSERT_TRUE(wine.mapDrive('q', drive.q()));
    const auto saved = wine.run(layout() / "mojitan-report.exe", {"--drive", "Q", "--output", "まとめ.pdf"}, caller);
    ASSERT_EQ(saved.status, 0) << saved.errors;
    ASSERT_TRUE(fs::exists(caller / "まとめ.pdf")) << saved.errors;
    const PdfReading wineReport = readPdf(caller / "まとめ.pdf");
    EXPECT_EQ(wineReport.text, readPdf(linux.pdf).text);
    EXPECT_NE(wineReport.fonts.find(" yes "), std::string::npos) << wineReport.fonts;
    EXPECT_EQ(fileBytes(caller / "まとめ.csv"), linux.csv);

    // A device takes the document as it comes and nothing is made beside it; a folder in the
    // way is refused and left as it is.
    const auto device = wine.run(layout() / "mojitan-report.exe", {"--drive", "Q", "--output", "NUL"}, caller);
    EXPECT_EQ(device.status, 0) << device.errors;
    EXPECT_NE(device.errors.find("no CSV beside a device"), std::string::npos) << device.errors;
    // A drive the system does not have: the message says which, to its end.
    const auto noDrive = wine.run(layout() / "mojitan-report.exe", {"--drive", "R", "--output", "r.pdf"}, caller);
    EXPECT_EQ(noDrive.status, 1) << noDrive.errors;
    EXPECT_NE(noDrive.errors.find("failure 72 "), std::string::npos) << noDrive.errors;
    EXPECT_NE(noDrive.errors.find("drive R: is not there or not ready\n"), std::string::npos) << noDrive.errors;
    EXPECT_FALSE(fs::exists(caller / "r.pdf"));
    fs::create_directories(caller / "folder.pdf");
    const auto folder = wine.run(layout() / "mojitan-print.exe", {"--category", "1年生", "--output", "folder.pdf"}, caller);
    EXPECT_EQ(folder.status, 75) << folder.errors;
    EXPECT_TRUE(fs::is_directory(caller / "folder.pdf"));
    EXPECT_TRUE(fs::is_empty(caller / "folder.pdf"));
    wine.stop();
}

} // namespace
} // namespace mojitan
