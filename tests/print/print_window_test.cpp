// The practice-sheet program in its real window under a private Xvfb, started from
// build/data as `make print` starts it, driven with xdotool: 1年生, the whole category, PDFに保存
// puts the sheets in the documents folder (here the home folder of the test), 印刷 puts them
// on the default printer (a private print server), 今日のまとめ saves today's lesson report of
// drive Q beside them; closing the window ends it with 0.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <chrono>
#include <regex>
#include <thread>

#include "print/print_screens.h"
#include "shared/files/cp932.h"
#include "shared/files/paths.h"
#include "shared/records/result_log.h"
#include "tests/printing/print_server.h"
#include "tests/support/temp_folder.h"
#include "tests/window/program_window.h"

namespace mojitan {
namespace {

using testing::WINDOW_PATIENCE;

constexpr unsigned long DARK_BLUE = 0x000080, BLUE = 0x0000FF, DARK_GREEN = 0x008000, TEAL = 0x008080, YELLOW = 0xFFFF00;

int pagesOf(const std::filesystem::path& pdf) {
    std::smatch m;
    const std::string info = testing::commandOutput({"pdfinfo", pdf.string()});
    return std::regex_search(info, m, std::regex("Pages: +([0-9]+)")) ? std::stoi(m[1]) : -1;
}

class PrintWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testing::ProgramWindow::curriculumBuilt()) GTEST_SKIP() << "no curriculum (make build)";
        // No drive setting (no configuration file of this machine), and on drive Q a lesson
        // log of today: PC 7 tested 右 and missed stroke 2.
        std::filesystem::create_directories(folder_.path() / "drives" / "q");
        setDriveRoot(folder_.path() / "drives");
        LoggedTest test;
        test.date = LogDate::today();
        test.time = {9, 30, 0};
        test.pc = 7;
        test.kanji = "右"_sj;
        test.strokeCount = 5;
        test.wrongStrokes = {2};
        appendResultLog("Q", test);
        std::ofstream{folder_.path() / "none.conf"};  // no setting of this machine's
        std::vector<std::string> env{"HOME=" + folder_.path().string(), "XDG_CONFIG_HOME=",
                                     "MOJITAN_CONFIG=" + (folder_.path() / "none.conf").string(),
                                     "MOJITAN_DRIVE_ROOT=" + (folder_.path() / "drives").string()};
        if (!testing::PrintServer::missingParts()) {
            printServer_ = std::make_unique<testing::PrintServer>();
            env.push_back("CUPS_SERVER=" + printServer_->server());
        }
        program_ = std::make_unique<testing::ProgramWindow>("mojitan-print", env);
    }

    void click(int x, int y) { program_->click(x, y); }
    void click(const print::Button& b) { click((b.left + b.right) / 2, (b.top + b.bottom) / 2); }

    testing::TempFolder folder_;
    std::unique_ptr<testing::PrintServer> printServer_;
    std::unique_ptr<testing::ProgramWindow> program_;
};

TEST_F(PrintWindow, TheWholeCategoryIsSavedAndPrintedFromTheWindow) {
    testing::XConnection& x = program_->x();
    const Window window = program_->window();
    EXPECT_EQ(x.utf8Caption(window), "Mojitan　プリント");
    EXPECT_EQ(x.clientSize(window), (std::pair<int, int>{800, 600}));
    ASSERT_TRUE(x.waitForPixel(window, 150, 230, BLUE, WINDOW_PATIENCE)) << "the category screen";
    click(250, 175);  // 1年生
    ASSERT_TRUE(x.waitForPixel(window, 390, 515, DARK_GREEN, WINDOW_PATIENCE)) << "the kanji screen";
    click(print::WHOLE_CATEGORY_BUTTON);
    ASSERT_TRUE(x.waitForPixel(window, 120, 300, TEAL, WINDOW_PATIENCE)) << "the sheet screen";

    click(print::SAVE_BUTTON);
    const std::filesystem::path saved = folder_.path() / "筆順プリント_1年生.pdf";
    const auto done = [&] {
        return x.countPixels(window, print::MESSAGE_LEFT, print::MESSAGE_TOP, 400, 40,
                               [](unsigned long rgb) { return rgb == YELLOW; }) > 20;
    };
    for (int i = 0; i < 600 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(done()) << "the message that it was saved";
    EXPECT_EQ(pagesOf(saved), 20);

    if (printServer_) {
        click(print::PRINT_BUTTON);
        ASSERT_TRUE(printServer_->waitForOutput(WINDOW_PATIENCE)) << printServer_->errorLog();
        EXPECT_EQ(pagesOf(printServer_->outputFile()), 20);
    } else {
        std::printf("printing skipped: %s\n", testing::PrintServer::missingParts()->c_str());
    }

    // 今日のまとめ: the drive asked on the teacher program's drive screen, then the report
    // saved as PDF and CSV beside the sheets.
    click(print::REPORT_BUTTON);
    ASSERT_TRUE(x.waitForPixel(window, 5, 5, TEAL, WINDOW_PATIENCE)) << "the drive screen";
    click(250, 270);  // Q:
    ASSERT_TRUE(x.waitForPixel(window, 5, 5, DARK_BLUE, WINDOW_PATIENCE)) << "the report screen";
    ASSERT_TRUE(x.waitForPixel(window, 120, 300, TEAL, WINDOW_PATIENCE)) << "its buttons";
    click(print::SAVE_BUTTON);
    const std::filesystem::path report = folder_.path() / ("今日のまとめ_" + LogDate::today().text() + ".pdf");
    std::filesystem::path csv = report;
    csv.replace_extension(".csv");
    for (int i = 0; i < 600 && !std::filesystem::exists(csv); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(std::filesystem::exists(csv)) << "the report's CSV";
    EXPECT_NE(cp932ToUtf8(testing::TempFolder::read(csv)).find("\r\n右,5,1,0,1,0,1,0,0,0,"), std::string::npos);
    const std::string text = testing::commandOutput({"pdftotext", "-enc", "UTF-8", report.string(), "-"});
    EXPECT_NE(text.find("右"), std::string::npos) << text;

    EXPECT_EQ(program_->close(), std::optional<int>(0));
}

// A termination signal (a logout, a shutdown) ends the program at each of its waits, as
// closing its window does: status 0, promptly. One run per wait: the sheet screen, the
// drive screen, the report screen.
TEST_F(PrintWindow, ATerminationSignalEndsTheProgramAtEachWait) {
    for (int stop = 0; stop < 3; ++stop) {
        SCOPED_TRACE("wait " + std::to_string(stop));
        if (stop > 0) SetUp();  // a program of its own for each wait
        testing::XConnection& x = program_->x();
        const Window window = program_->window();
        ASSERT_TRUE(x.waitForPixel(window, 150, 230, BLUE, WINDOW_PATIENCE)) << "the category screen";
        click(250, 175);  // 1年生
        ASSERT_TRUE(x.waitForPixel(window, 390, 515, DARK_GREEN, WINDOW_PATIENCE)) << "the kanji screen";
        click(print::WHOLE_CATEGORY_BUTTON);
        ASSERT_TRUE(x.waitForPixel(window, 120, 300, TEAL, WINDOW_PATIENCE)) << "the sheet screen";
        if (stop >= 1) {
            click(print::REPORT_BUTTON);
            ASSERT_TRUE(x.waitForPixel(window, 5, 5, TEAL, WINDOW_PATIENCE)) << "the drive screen";
        }
        if (stop >= 2) {
            click(250, 270);  // Q:
            ASSERT_TRUE(x.waitForPixel(window, 5, 5, DARK_BLUE, WINDOW_PATIENCE)) << "the report screen";
            ASSERT_TRUE(x.waitForPixel(window, 120, 300, TEAL, WINDOW_PATIENCE)) << "its buttons";
        }
        const auto sent = std::chrono::steady_clock::now();
        ASSERT_EQ(::kill(program_->pid(), SIGTERM), 0);
        EXPECT_EQ(program_->waitForExit(testing::Seconds(5)), std::optional<int>(0));
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent).count();
        EXPECT_LT(ms, 500) << "ended " << ms << " ms after the signal (goal 100 ms; slack for a loaded machine)";
    }
}

} // namespace
} // namespace mojitan
