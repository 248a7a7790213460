// The practice-sheet program in its real window under a private Xvfb, started from
// build/data as `make print` starts it, driven with xdotool: 1年生, the whole category, PDFに保存
// puts the sheets in the documents folder (here the home folder of the test), 印刷 puts them
// on the default printer (a private print server); closing the window ends it with 0.

#include <gtest/gtest.h>

#include <filesystem>
#include <chrono>
#include <regex>
#include <thread>

#include "print/print_screens.h"
#include "tests/printing/print_server.h"
#include "tests/support/temp_folder.h"
#include "tests/window/x_session.h"

namespace mojitan {
namespace {

using testing::ChildProcess;
using testing::Seconds;
using testing::XConnection;
using testing::XvfbServer;

constexpr Seconds PATIENCE(60);
constexpr unsigned long BLUE = 0x0000FF, DARK_GREEN = 0x008000, TEAL = 0x008080, YELLOW = 0xFFFF00;

int pagesOf(const std::filesystem::path& pdf) {
    std::smatch m;
    const std::string info = testing::commandOutput({"pdfinfo", pdf.string()});
    return std::regex_search(info, m, std::regex("Pages: +([0-9]+)")) ? std::stoi(m[1]) : -1;
}

class PrintWindow : public ::testing::Test {
protected:
    void SetUp() override {
        data_ = std::filesystem::path(MOJITAN_BINARY_DIR) / "data";
        if (!std::filesystem::exists(data_ / "種類.txt")) GTEST_SKIP() << "no curriculum in " << data_ << " (make build)";
        std::vector<std::string> env{"DISPLAY=", "HOME=" + folder_.path().string(), "XDG_CONFIG_HOME="};
        if (!testing::PrintServer::missingParts()) {
            printServer_ = std::make_unique<testing::PrintServer>();
            env.push_back("CUPS_SERVER=" + printServer_->server());
        }
        xvfb_ = std::make_unique<XvfbServer>();
        x_ = std::make_unique<XConnection>(xvfb_->display());
        env[0] += xvfb_->display();
        const std::string command = "cd '" + data_.string() + "' && exec ../bin/mojitan-print";
        program_ = std::make_unique<ChildProcess>(std::vector<std::string>{"sh", "-c", command}, env, false);
        const auto window = x_->findWindowOf(program_->pid(), PATIENCE);
        ASSERT_TRUE(window) << "no viewable window of the practice-sheet program";
        window_ = *window;
    }

    void click(int x, int y) {
        ASSERT_EQ(testing::clickInWindow(xvfb_->display(), window_, x, y, PATIENCE), 0);
    }
    void click(const print::Button& b) { click((b.left + b.right) / 2, (b.top + b.bottom) / 2); }

    testing::TempFolder folder_;
    std::unique_ptr<testing::PrintServer> printServer_;
    std::filesystem::path data_;
    std::unique_ptr<XvfbServer> xvfb_;
    std::unique_ptr<XConnection> x_;
    std::unique_ptr<ChildProcess> program_;
    Window window_ = 0;
};

TEST_F(PrintWindow, TheWholeCategoryIsSavedAndPrintedFromTheWindow) {
    EXPECT_EQ(x_->utf8Caption(window_), "Mojitan　プリント");
    EXPECT_EQ(x_->clientSize(window_), (std::pair<int, int>{800, 600}));
    ASSERT_TRUE(x_->waitForPixel(window_, 150, 230, BLUE, PATIENCE)) << "the category screen";
    click(250, 175);  // 1年生
    ASSERT_TRUE(x_->waitForPixel(window_, 390, 515, DARK_GREEN, PATIENCE)) << "the kanji screen";
    click(print::WHOLE_CATEGORY_BUTTON);
    ASSERT_TRUE(x_->waitForPixel(window_, 120, 300, TEAL, PATIENCE)) << "the sheet screen";

    click(print::SAVE_BUTTON);
    const std::filesystem::path saved = folder_.path() / "筆順プリント_1年生.pdf";
    const auto done = [&] {
        return x_->countPixels(window_, print::MESSAGE_LEFT, print::MESSAGE_TOP, 400, 40,
                               [](unsigned long rgb) { return rgb == YELLOW; }) > 20;
    };
    for (int i = 0; i < 600 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(done()) << "the message that it was saved";
    EXPECT_EQ(pagesOf(saved), 20);

    if (printServer_) {
        click(print::PRINT_BUTTON);
        ASSERT_TRUE(printServer_->waitForOutput(PATIENCE)) << printServer_->errorLog();
        EXPECT_EQ(pagesOf(printServer_->outputFile()), 20);
    } else {
        std::printf("printing skipped: %s\n", testing::PrintServer::missingParts()->c_str());
    }

    x_->sendDeleteWindow(window_);
    EXPECT_EQ(program_->waitForExit(PATIENCE), std::optional<int>(0));
}

} // namespace
} // namespace mojitan
