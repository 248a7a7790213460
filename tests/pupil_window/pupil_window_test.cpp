// build/bin/mojitan in a real window under a private Xvfb, started as `make run` starts it
// (current folder build/data, the drive root from MOJITAN_DRIVE_ROOT): the window opens on
// the typed opening screen, a click skips the typing, a click on 手動 reaches the drive
// screen, a kanji tested there leaves its record in <drive root>/q/mjtn/5.dat, and closing
// the window ends the program with status 0; so do SIGINT, SIGTERM and SIGHUP at any wait,
// with nothing recorded of the kanji being traced.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "shared/files/file_table.h"
#include "shared/lists/list_file.h"
#include "shared/screen/surface.h"
#include "shared/strokes/kanji_strokes.h"
#include "tests/window/x_session.h"

namespace mojitan {
namespace {

using testing::ChildProcess;
using testing::Seconds;
using testing::XConnection;
using testing::XvfbServer;

namespace fs = std::filesystem;

constexpr Seconds PATIENCE(30);

// The n-th kanji of the first category of the curriculum, and its strokes.
std::string kanjiOfFirstCategory(const std::filesystem::path& data, int n) {
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(data);
    const std::string kanji = readKanjiList(readCategoryList().front()).at(static_cast<std::size_t>(n - 1));
    std::filesystem::current_path(previous);
    return kanji;
}
KanjiStrokes strokesIn(const std::filesystem::path& data, const std::string& kanji) {
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(data);
    KanjiStrokes strokes;
    loadKanjiStrokes(strokes, kanji);
    closeAllFiles();
    std::filesystem::current_path(previous);
    return strokes;
}

unsigned long rgbOf(int paletteColour) {
    const Rgb c = Palette::colour(paletteColour);
    return (static_cast<unsigned long>(c.r) << 16) | (static_cast<unsigned long>(c.g) << 8) | c.b;
}

// The program in its window, on a drives folder of its own.
class PupilWindow : public ::testing::Test {
public:
    void SetUp() override {
        for (char letter = 'a'; letter <= 'z'; ++letter) fs::create_directories(drives_ / std::string(1, letter));
        const std::string command =
            "cd '" + (build_ / "data").string() + "' && exec '" + (build_ / "bin" / "mojitan").string() + "'";
        program_ = std::make_unique<ChildProcess>(std::vector<std::string>{"/bin/sh", "-c", command},
                                                  std::vector<std::string>{"DISPLAY=" + xvfb_.display(),
                                                                           "MOJITAN_DRIVE_ROOT=" + drives_.string()},
                                                  false);
        const auto window = x_.findWindowOf(program_->pid(), PATIENCE);
        ASSERT_TRUE(window) << "no window of build/bin/mojitan";
        window_ = *window;
        id_ = std::to_string(window_);
        ASSERT_TRUE(x_.waitForPixel(window_, 5, 590, rgbOf(2), PATIENCE)) << "the opening screen's background";
    }
    void TearDown() override {
        program_.reset();
        fs::remove_all(drives_);
    }

    void xdotool(const std::vector<std::string>& args) {
        std::vector<std::string> argv{"xdotool"};
        argv.insert(argv.end(), args.begin(), args.end());
        ASSERT_EQ(testing::runCommand(argv, {"DISPLAY=" + xvfb_.display()}, PATIENCE), 0);
    }
    // Pressed and let go as a hand does, then a moment for the program.
    void clickAt(int px, int py) {
        xdotool({"mousemove", "--window", id_, std::to_string(px), std::to_string(py), "mousedown", "1", "sleep",
                 "0.08", "mouseup", "1", "sleep", "0.3"});
    }
    bool shows(int px, int py, int paletteColour) { return x_.waitForPixel(window_, px, py, rgbOf(paletteColour), Seconds(5)); }

    // ManualTest on drive Q as PC 5, the n-th kanji of the first category, up to its tracing.
    void untilTracing(int n = 1) {
        clickAt(300, 250);
        ASSERT_TRUE(shows(105, 580, 10)) << "a click skips the typing";
        clickAt(500, 450);  // 手動
        ASSERT_TRUE(shows(62, 132, 10)) << "the drive screen";
        clickAt(200, 270);  // Q:
        ASSERT_TRUE(shows(62, 132, 4)) << "the PC-number screen";
        clickAt(240, 150);  // 5
        ASSERT_TRUE(shows(102, 152, 3)) << "the category screen";
        clickAt(250, 175);
        ASSERT_TRUE(shows(601, 131, 10)) << "the main screen";
        clickAt(615 + 25 * (n - 1), 178);
        ASSERT_TRUE(shows(522, 52, 5)) << "the 読み button";
        clickAt(545, 65);
        ASSERT_TRUE(shows(522, 52, 2)) << "the 読み button erased";
    }
    // Stroke s from its first point to its end, in four moves; the button let go unless held.
    void traceStroke(const KanjiStrokes& strokes, int s, bool release = true) {
        const StrokePoint a = strokes.points[s][1], b = strokes.endPoints[s];
        std::vector<std::string> drag{"mousemove", "--window", id_, std::to_string(std::lround(a.x)),
                                      std::to_string(std::lround(a.y)), "sleep", "0.05", "mousedown", "1", "sleep", "0.1"};
        for (int k = 1; k <= 4; ++k) {
            for (const std::string& arg : {std::string("mousemove"), std::string("--window"), id_,
                                           std::to_string(std::lround(a.x + (b.x - a.x) * k / 4)),
                                           std::to_string(std::lround(a.y + (b.y - a.y) * k / 4)), std::string("sleep"),
                                           std::string("0.03")})
                drag.push_back(arg);
        }
        if (release) {
            for (const char* arg : {"mouseup", "1", "sleep", "0.05"}) drag.push_back(arg);
            drag.insert(drag.end(), {"mousemove", "--window", id_, std::to_string(std::lround(b.x) + 1),
                                     std::to_string(std::lround(b.y)), "sleep", "0.2"});
        } else {
            drag.insert(drag.end(), {"sleep", "0.3"});
        }
        xdotool(drag);
    }

    const fs::path build_{MOJITAN_BINARY_DIR};
    const fs::path drives_ = fs::temp_directory_path() / ("mojitan-pupil-window-" + std::to_string(::getpid()));
    const fs::path record_ = drives_ / "q" / "mjtn" / "5.dat";
    XvfbServer xvfb_;
    XConnection x_{xvfb_.display()};
    std::unique_ptr<ChildProcess> program_;
    Window window_ = 0;
    std::string id_;
};

TEST_F(PupilWindow, OpensSkipsTheTypingReachesTheDriveScreenAndRecordsAKanjiTestedInManualTest) {
    EXPECT_EQ(x_.utf8Caption(window_), "Mojitan　児童用");
    EXPECT_EQ(x_.clientSize(window_), (std::pair<int, int>{800, 600}));
    // Typing takes seven seconds; the choice boxes are not there yet.
    EXPECT_NE(x_.pixel(window_, 105, 590 - 10), rgbOf(10));

    // A pupil tests the first kanji of the first category on drive Q as PC 5: the record
    // appears in the drive's mjtn folder.
    untilTracing();
    const std::string kanji = kanjiOfFirstCategory(build_ / "data", 1);
    const KanjiStrokes strokes = strokesIn(build_ / "data", kanji);
    for (int s = 1; s <= strokes.strokeCount; ++s) traceStroke(strokes, s);
    for (int i = 0; i < 100 && !(fs::exists(record_) && fs::file_size(record_) == 5); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fs::exists(record_)) << "no record of PC 5";
    std::ifstream in(record_, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes, std::string({0, 0, 0, kanji[kanji.size() - 2], kanji[kanji.size() - 1]}));

    x_.sendDeleteWindow(window_);
    EXPECT_EQ(program_->waitForExit(PATIENCE), std::optional<int>(0));
}

// A logout (SIGHUP, then SIGTERM) or a Ctrl-C ends the program as closing its window does,
// at whatever wait it stands with the mouse at rest: status 0, and the kanji being traced is
// not recorded. Before, a waiting program took no notice until the mouse moved.
struct SignalAtAWait {
    const char* wait;
    int signal;
    std::function<void(PupilWindow&, const KanjiStrokes&)> reach;
};

void PrintTo(const SignalAtAWait& c, std::ostream* out) { *out << c.wait; }

class PupilWindowSignals : public PupilWindow, public ::testing::WithParamInterface<SignalAtAWait> {};

TEST_P(PupilWindowSignals, EndTheProgramAtOnceAndRecordNothing) {
    // The second kanji of the category, traced in ManualTest.
    const std::string kanji = kanjiOfFirstCategory(build_ / "data", 2);
    const KanjiStrokes strokes = strokesIn(build_ / "data", kanji);
    ASSERT_GE(strokes.strokeCount, 2);
    GetParam().reach(*this, strokes);
    ASSERT_FALSE(HasFatalFailure());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the mouse at rest
    ASSERT_EQ(::kill(program_->pid(), GetParam().signal), 0);
    // A bound for a hang only: the time it takes is measured by the wait benchmark.
    EXPECT_EQ(program_->waitForExit(Seconds(10)), std::optional<int>(0)) << GetParam().wait;
    EXPECT_FALSE(fs::exists(record_)) << "an unfinished kanji was recorded";
}

const SignalAtAWait SIGNALS_AT_WAITS[] = {
    {"SigintWhileTyping", SIGINT, [](PupilWindow&, const KanjiStrokes&) {}},
    {"SigtermAtTheModeChoice", SIGTERM, [](PupilWindow& w, const KanjiStrokes&) { w.clickAt(300, 250); }},
    {"SigtermWaitingForTheSecondStroke", SIGTERM,
     [](PupilWindow& w, const KanjiStrokes& strokes) {
         w.untilTracing(2);
         w.traceStroke(strokes, 1);
     }},
    {"SighupInTheLastDragTheButtonHeldStill", SIGHUP,
     [](PupilWindow& w, const KanjiStrokes& strokes) {
         w.untilTracing(2);
         for (int s = 1; s < strokes.strokeCount; ++s) w.traceStroke(strokes, s);
         w.traceStroke(strokes, strokes.strokeCount, false);
     }},
};

std::string waitName(const ::testing::TestParamInfo<SignalAtAWait>& info) { return info.param.wait; }

INSTANTIATE_TEST_SUITE_P(AtEveryKindOfWait, PupilWindowSignals, ::testing::ValuesIn(SIGNALS_AT_WAITS), waitName);

} // namespace
} // namespace mojitan
