// The teacher program in its real window under a private Xvfb, started as `make teacher`
// starts it (from build/data, MOJITAN_DRIVE_ROOT at a drives folder with all 26 letters),
// driven with xdotool: a pupil's record written into <drives>/q/mjtn/7.dat shows in PC 7's
// column after the next click, in the table's colours; 印刷 puts the page on the default
// printer (a private print server); closing the window ends it with 0.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "shared/files/cp932.h"
#include "shared/files/paths.h"
#include "shared/records/result_record.h"
#include "tests/printing/print_server.h"
#include "tests/support/temp_folder.h"
#include "tests/window/x_session.h"

namespace mojitan {
namespace {

using testing::ChildProcess;
using testing::Seconds;
using testing::XConnection;
using testing::XvfbServer;

constexpr Seconds PATIENCE(30);
constexpr unsigned long DARK_BLUE = 0x000080, DARK_GREEN = 0x008000, TEAL = 0x008080, BLUE = 0x0000FF,
                        YELLOW = 0xFFFF00, LIGHT_GREY = 0xC0C0C0;

class TeacherWindow : public ::testing::Test {
protected:
    void SetUp() override {
        data_ = std::filesystem::path(MOJITAN_BINARY_DIR) / "data";
        if (!std::filesystem::exists(data_ / "種類.txt")) GTEST_SKIP() << "no curriculum in " << data_ << " (make build)";
        // The machine's default printer: a private print server when one can run here.
        std::vector<std::string> env{"DISPLAY="};
        if (!testing::PrintServer::missingParts()) {
            printServer_ = std::make_unique<testing::PrintServer>();
            env.push_back("CUPS_SERVER=" + printServer_->server());
            env.push_back("HOME=" + folder_.path().string());
        }
        drives_ = folder_.path() / "drives";
        for (char letter = 'a'; letter <= 'z'; ++letter) std::filesystem::create_directories(drives_ / std::string(1, letter));
        xvfb_ = std::make_unique<XvfbServer>();
        x_ = std::make_unique<XConnection>(xvfb_->display());
        // What `make teacher` runs.
        const std::string command = "cd '" + data_.string() + "' && MOJITAN_DRIVE_ROOT='" + drives_.string() +
                                    "' exec ../bin/mojitan-teacher";
        env[0] += xvfb_->display();
        program_ = std::make_unique<ChildProcess>(std::vector<std::string>{"sh", "-c", command}, env, false);
        const auto window = x_->findWindowOf(program_->pid(), PATIENCE);
        ASSERT_TRUE(window) << "no viewable window of the teacher program";
        window_ = *window;
    }

    // A press held until the polling program has seen it, then the release.
    void click(int x, int y) {
        ASSERT_EQ(testing::clickInWindow(xvfb_->display(), window_, x, y, PATIENCE), 0);
    }

    testing::TempFolder folder_;
    std::unique_ptr<testing::PrintServer> printServer_;
    std::filesystem::path data_, drives_;
    std::unique_ptr<XvfbServer> xvfb_;
    std::unique_ptr<XConnection> x_;
    std::unique_ptr<ChildProcess> program_;
    Window window_ = 0;
};

TEST_F(TeacherWindow, APupilsRecordShowsInItsColumnAfterTheNextClick) {
    EXPECT_EQ(x_->utf8Caption(window_), "Mojitan　先生用");
    EXPECT_EQ(x_->clientSize(window_), (std::pair<int, int>{800, 600}));
    ASSERT_TRUE(x_->waitForPixel(window_, 5, 5, TEAL, PATIENCE)) << "the drive screen";
    click(250, 270);  // Q:
    ASSERT_TRUE(x_->waitForPixel(window_, 150, 230, BLUE, PATIENCE)) << "the category screen";
    click(250, 175);  // 1年生
    ASSERT_TRUE(x_->waitForPixel(window_, 390, 515, DARK_GREEN, PATIENCE)) << "the kanji screen";
    click(302 + 12, 105 + 25 * 7 + 12);  // 川, the 50th kanji: row 8, column 1
    ASSERT_TRUE(x_->waitForPixel(window_, 600, 20, DARK_GREEN, PATIENCE)) << "the table";
    // Nobody has a result yet: every column in light grey, the last one too once the pass is
    // through; the pass made the folder and the files.
    ASSERT_TRUE(x_->waitForPixel(window_, 13 + 18 * 40 + 8, 300, LIGHT_GREY, PATIENCE));
    EXPECT_EQ(x_->pixel(window_, 13 + 18 * 7 + 8, 300), LIGHT_GREY);
    EXPECT_TRUE(std::filesystem::is_regular_file(drives_ / "q" / "mjtn" / "40.dat"));

    // The pupil at PC 7 finishes 川 with stroke 2 wrong: the pupil program's writer saves it.
    ResultRecord record;
    record.setMistaken(2);
    record.setKanji("川"_sj);
    setDriveRoot(drives_);
    writeResultRecord("Q", "7", record);
    click(400, 300);
    EXPECT_TRUE(x_->waitForPixel(window_, 13 + 18 * 7 + 8, 551 - 40 + 9, YELLOW, PATIENCE)) << "stroke 2 marked";
    ASSERT_TRUE(x_->waitForPixel(window_, 13 + 18 * 40 + 8, 300, LIGHT_GREY, PATIENCE)) << "the pass is through";
    EXPECT_EQ(x_->pixel(window_, 13 + 18 * 7 + 8, 551 - 20 + 9), DARK_BLUE) << "stroke 1 right";
    EXPECT_EQ(x_->pixel(window_, 13 + 18 * 7 + 8, 300), DARK_BLUE) << "no longer without result";
    EXPECT_EQ(x_->pixel(window_, 13 + 18 * 8 + 8, 300), LIGHT_GREY) << "PC 8 still without result";

    // 印刷: the page on the default printer, PC 7's line with its X under stroke 2.
    if (printServer_) {
        click(760, 15);
        ASSERT_TRUE(printServer_->waitForOutput(PATIENCE)) << printServer_->errorLog();
        const std::string text =
            testing::commandOutput({"pdftotext", "-layout", printServer_->outputFile().string(), "-"});
        EXPECT_NE(text.find("7番 O"), std::string::npos) << text;
        EXPECT_NE(text.find("X"), std::string::npos) << text;
        // The table is back after the page.
        EXPECT_TRUE(x_->waitForPixel(window_, 13 + 18 * 7 + 8, 551 - 40 + 9, YELLOW, PATIENCE));
    } else {
        std::printf("printing skipped: %s\n", testing::PrintServer::missingParts()->c_str());
    }

    x_->sendDeleteWindow(window_);
    EXPECT_EQ(program_->waitForExit(PATIENCE), std::optional<int>(0));
}

} // namespace
} // namespace mojitan
