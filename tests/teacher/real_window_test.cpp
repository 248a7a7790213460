// The teacher program in its real window under a private Xvfb, started as `make teacher`
// starts it (from build/data, MOJITAN_DRIVE_ROOT at a drives folder with all 26 letters),
// driven with xdotool: a pupil's record written into <drives>/q/mjtn/7.dat shows in PC 7's
// column after the next click, in the table's colours; 印刷 puts the page on the default
// printer (a private print server); closing the window ends it with 0.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "shared/files/cp932.h"
#include "shared/files/paths.h"
#include "shared/records/result_record.h"
#include "tests/printing/print_server.h"
#include "tests/support/temp_folder.h"
#include "tests/window/program_window.h"
#include "tests/window/teacher_gestures.h"

namespace mojitan {
namespace {

using testing::WINDOW_PATIENCE;

constexpr unsigned long DARK_BLUE = 0x000080, DARK_GREEN = 0x008000, TEAL = 0x008080, BLUE = 0x0000FF,
                        YELLOW = 0xFFFF00, LIGHT_GREY = 0xC0C0C0;

class TeacherWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testing::ProgramWindow::curriculumBuilt()) GTEST_SKIP() << "no curriculum (make build)";
        drives_ = folder_.path() / "drives";
        for (char letter = 'a'; letter <= 'z'; ++letter) std::filesystem::create_directories(drives_ / std::string(1, letter));
        // What `make teacher` runs, with the machine's default printer a private print server
        // when one can run here.
        std::vector<std::string> env{"MOJITAN_DRIVE_ROOT=" + drives_.string()};
        if (!testing::PrintServer::missingParts()) {
            printServer_ = std::make_unique<testing::PrintServer>();
            env.push_back("CUPS_SERVER=" + printServer_->server());
            env.push_back("HOME=" + folder_.path().string());
        }
        program_ = std::make_unique<testing::ProgramWindow>("mojitan-teacher", env);
    }

    void click(int x, int y) { program_->click(x, y); }

    // From the drive screen to the table of 川 (drive Q, 1年生, the 50th kanji: row 8, column
    // 1), each choice made by `press` once its screen is up. Call it in ASSERT_NO_FATAL_FAILURE.
    void openTableOfKawa(const std::function<void(int, int)>& press) {
        testing::XConnection& x = program_->x();
        const Window window = program_->window();
        ASSERT_TRUE(x.waitForPixel(window, 5, 5, TEAL, WINDOW_PATIENCE)) << "the drive screen";
        press(250, 270);  // Q:
        ASSERT_TRUE(x.waitForPixel(window, 150, 230, BLUE, WINDOW_PATIENCE)) << "the category screen";
        press(250, 175);  // 1年生
        ASSERT_TRUE(x.waitForPixel(window, 390, 515, DARK_GREEN, WINDOW_PATIENCE)) << "the kanji screen";
        press(302 + 12, 105 + 25 * 7 + 12);  // 川
        ASSERT_TRUE(x.waitForPixel(window, 600, 20, DARK_GREEN, WINDOW_PATIENCE)) << "the table";
    }
    void openTableOfKawa() {
        openTableOfKawa([this](int x, int y) { click(x, y); });
    }

    testing::TempFolder folder_;
    std::unique_ptr<testing::PrintServer> printServer_;
    std::filesystem::path drives_;
    std::unique_ptr<testing::ProgramWindow> program_;
};

TEST_F(TeacherWindow, APupilsRecordShowsInItsColumnAfterTheNextClick) {
    testing::XConnection& x = program_->x();
    const Window window = program_->window();
    EXPECT_EQ(x.utf8Caption(window), "Mojitan　先生用");
    EXPECT_EQ(x.clientSize(window), (std::pair<int, int>{800, 600}));
    ASSERT_NO_FATAL_FAILURE(openTableOfKawa());
    // Nobody has a result yet: every column in light grey, the last one too once the pass is
    // through; the pass made the folder and the files.
    ASSERT_TRUE(x.waitForPixel(window, 13 + 18 * 40 + 8, 300, LIGHT_GREY, WINDOW_PATIENCE));
    EXPECT_EQ(x.pixel(window, 13 + 18 * 7 + 8, 300), LIGHT_GREY);
    EXPECT_TRUE(std::filesystem::is_regular_file(drives_ / "q" / "mjtn" / "40.dat"));

    // The pupil at PC 7 finishes 川 with stroke 2 wrong: the pupil program's writer saves it.
    ResultRecord record;
    record.setMistaken(2);
    record.setKanji("川"_sj);
    setDriveRoot(drives_);
    writeResultRecord("Q", "7", record);
    click(400, 300);
    EXPECT_TRUE(x.waitForPixel(window, 13 + 18 * 7 + 8, 551 - 40 + 9, YELLOW, WINDOW_PATIENCE)) << "stroke 2 marked";
    ASSERT_TRUE(x.waitForPixel(window, 13 + 18 * 40 + 8, 300, LIGHT_GREY, WINDOW_PATIENCE)) << "the pass is through";
    EXPECT_EQ(x.pixel(window, 13 + 18 * 7 + 8, 551 - 20 + 9), DARK_BLUE) << "stroke 1 right";
    EXPECT_EQ(x.pixel(window, 13 + 18 * 7 + 8, 300), DARK_BLUE) << "no longer without result";
    EXPECT_EQ(x.pixel(window, 13 + 18 * 8 + 8, 300), LIGHT_GREY) << "PC 8 still without result";

    // 印刷: the page on the default printer, PC 7's line with its X under stroke 2.
    if (printServer_) {
        click(760, 15);
        ASSERT_TRUE(printServer_->waitForOutput(WINDOW_PATIENCE)) << printServer_->errorLog();
        const std::string text =
            testing::commandOutput({"pdftotext", "-layout", printServer_->outputFile().string(), "-"});
        EXPECT_NE(text.find("7番 O"), std::string::npos) << text;
        EXPECT_NE(text.find("X"), std::string::npos) << text;
        // The table is back after the page.
        EXPECT_TRUE(x.waitForPixel(window, 13 + 18 * 7 + 8, 551 - 40 + 9, YELLOW, WINDOW_PATIENCE));
    } else {
        std::printf("printing skipped: %s\n", testing::PrintServer::missingParts()->c_str());
    }

    EXPECT_EQ(program_->close(), std::optional<int>(0));
}

// Taps (`xdotool click 1`: press and release at once, shorter than one look of the program)
// choose the drive, the category and the kanji, and read the table again.
TEST_F(TeacherWindow, TapsChooseOnEveryScreenAndRefreshTheTable) {
    testing::XConnection& x = program_->x();
    const Window window = program_->window();
    auto tap = [&](int px, int py) {
        program_->xdotool({"mousemove", "--window", std::to_string(window), std::to_string(px), std::to_string(py),
                           "sleep", "0.05", "click", "1", "sleep", "0.2"});
    };
    ASSERT_NO_FATAL_FAILURE(openTableOfKawa(tap));
    ASSERT_TRUE(x.waitForPixel(window, 13 + 18 * 40 + 8, 300, LIGHT_GREY, WINDOW_PATIENCE));
    ResultRecord record;
    record.setMistaken(2);
    record.setKanji("川"_sj);
    setDriveRoot(drives_);
    writeResultRecord("Q", "7", record);
    tap(400, 300);
    EXPECT_TRUE(x.waitForPixel(window, 13 + 18 * 7 + 8, 551 - 40 + 9, YELLOW, WINDOW_PATIENCE)) << "read again";
    EXPECT_EQ(program_->close(), std::optional<int>(0));
}

// A click after a long press and a rest is answered like any other (the gesture of
// tests/window/teacher_gestures.h, a few times).
TEST_F(TeacherWindow, EveryClickAfterALongPressAndARestIsAnswered) {
    testing::XConnection& x = program_->x();
    const Window window = program_->window();
    ASSERT_NO_FATAL_FAILURE(openTableOfKawa());
    ASSERT_TRUE(x.waitForPixel(window, 13 + 18 * 40 + 8, 300, LIGHT_GREY, WINDOW_PATIENCE)) << "the pass is through";
    const testing::TableGesture gesture{x, program_->display(), window, drives_ / "q" / "mjtn" / "7.dat", "川"_sj,
                                        WINDOW_PATIENCE};
    gesture.run(4, 3000);
    EXPECT_EQ(program_->close(), std::optional<int>(0));
}

// SIGTERM, SIGHUP and SIGINT end the program as closing its window does, at each of its
// waits with the mouse at rest: the drive screen, the table, the correct-order view.
TEST_F(TeacherWindow, EachTerminationSignalEndsItAtAWaitWithStatusZero) {
    const char* const waits[] = {"the drive screen", "the table", "the correct-order view"};
    const int signals[] = {SIGHUP, SIGTERM, SIGINT};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(waits[i]);
        if (i > 0) {
            // A fresh program for every signal.
            program_.reset();
            printServer_.reset();
            SetUp();
        }
        testing::XConnection& x = program_->x();
        const Window window = program_->window();
        ASSERT_TRUE(x.waitForPixel(window, 5, 5, TEAL, WINDOW_PATIENCE)) << "the drive screen";
        if (i > 0) {
            ASSERT_NO_FATAL_FAILURE(openTableOfKawa());
        }
        if (i == 2) {
            const unsigned long rowBefore = x.pixel(window, 5, 540);
            click(570, 15);  // 正しい筆順
            bool inverted = false;
            for (int k = 0; k < 500 && !inverted; ++k) {
                inverted = x.pixel(window, 5, 540) != rowBefore;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            ASSERT_TRUE(inverted) << "stroke 1's row inverted";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the mouse at rest
        ASSERT_EQ(::kill(program_->pid(), signals[i]), 0);
        // A bound for a hang only: the time it takes is measured by the window benchmark.
        EXPECT_EQ(program_->waitForExit(testing::Seconds(10)), std::optional<int>(0));
    }
}

} // namespace
} // namespace mojitan
