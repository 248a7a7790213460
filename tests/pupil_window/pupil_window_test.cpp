// build/bin/mojitan in a real window under a private Xvfb, started as `make run` starts it
// (current folder build/data, the drive root from MOJITAN_DRIVE_ROOT): the window opens on
// the typed opening screen, a click skips the typing, a click on 手動 reaches the drive
// screen, a kanji tested there leaves its record in <drive root>/q/mjtn/5.dat, and closing
// the window ends the program with status 0; once more with the strict judging switched on
// through the environment. SIGINT, SIGTERM and SIGHUP at any wait end it with status 0 too,
// with nothing recorded of the kanji being traced.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <memory>
#include <string>

#include "shared/files/file_table.h"
#include "shared/lists/list_file.h"
#include "shared/screen/surface.h"
#include "shared/strokes/kanji_strokes.h"
#include "tests/window/program_window.h"
#include "tests/window/stroke_drags.h"

namespace mojitan {
namespace {

using testing::dragThrough;
using testing::ProgramWindow;
using testing::straightWay;
using testing::Seconds;

// The n-th kanji of the first category of the curriculum, and its strokes.
std::string kanjiOfFirstCategory(const std::filesystem::path& data, int n = 1) {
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

using Xdotool = std::function<void(const std::vector<std::string>&)>;

// From the opening screen: the typing skipped, ManualTest on drive Q as PC 5, the first
// category, its n-th kanji, 読み: the program waits for the first stroke. Clicks pressed and
// let go as a hand does, or with taps: `xdotool click 1`, press and release at once.
void reachTracing(ProgramWindow& program, int n, bool taps = false) {
    testing::XConnection& x = program.x();
    const Window window = program.window();
    const std::string id = std::to_string(window);
    program.xdotool({"mousemove", "--window", id, "300", "250", "click", "1"});
    ASSERT_TRUE(x.waitForPixel(window, 105, 580, rgbOf(10), Seconds(3))) << "a click skips the typing";
    auto clickAt = [&](int px, int py) {
        if (taps)
            program.xdotool({"mousemove", "--window", id, std::to_string(px), std::to_string(py), "sleep", "0.05",
                             "click", "1", "sleep", "0.3"});
        else
            program.xdotool({"mousemove", "--window", id, std::to_string(px), std::to_string(py), "mousedown", "1",
                             "sleep", "0.08", "mouseup", "1", "sleep", "0.3"});
    };
    clickAt(500, 450);  // 手動
    ASSERT_TRUE(x.waitForPixel(window, 62, 132, rgbOf(10), Seconds(5))) << "the drive screen";
    clickAt(200, 270);  // Q:
    ASSERT_TRUE(x.waitForPixel(window, 62, 132, rgbOf(4), Seconds(5))) << "the PC-number screen";
    clickAt(240, 150);  // 5
    ASSERT_TRUE(x.waitForPixel(window, 102, 152, rgbOf(3), Seconds(5))) << "the category screen";
    clickAt(250, 175);
    ASSERT_TRUE(x.waitForPixel(window, 601, 131, rgbOf(10), Seconds(5))) << "the main screen";
    clickAt(615 + 25 * (n - 1), 178);
    ASSERT_TRUE(x.waitForPixel(window, 522, 52, rgbOf(5), Seconds(5))) << "the 読み button";
    clickAt(545, 65);
    ASSERT_TRUE(x.waitForPixel(window, 522, 52, rgbOf(2), Seconds(5))) << "the 読み button erased";
}

// Starts build/bin/mojitan with the environment added, checks its window, tests the first
// kanji of the first category on drive Q as PC 5 with the strokes traced by `trace`, closes
// the window and hands back that kanji and the record it left.
void testFirstKanji(const std::vector<std::string>& environment,
                    const std::function<void(const Xdotool&, const std::string&, const KanjiStrokes&)>& trace,
                    std::string& kanji, std::string& record, bool taps = false) {
    namespace fs = std::filesystem;
    const fs::path drives = fs::temp_directory_path() / ("mojitan-pupil-window-" + std::to_string(::getpid()));
    for (char letter = 'a'; letter <= 'z'; ++letter) fs::create_directories(drives / std::string(1, letter));

    // No configuration file of this machine: only what the test sets (an empty file).
    std::ofstream{drives / "none.conf"};
    std::vector<std::string> variables{"MOJITAN_DRIVE_ROOT=" + drives.string(),
                                       "MOJITAN_CONFIG=" + (drives / "none.conf").string()};
    variables.insert(variables.end(), environment.begin(), environment.end());
    ProgramWindow program("mojitan", variables);
    testing::XConnection& x = program.x();
    const Window window = program.window();
    EXPECT_EQ(x.utf8Caption(window), "Mojitan　児童用");
    EXPECT_EQ(x.clientSize(window), (std::pair<int, int>{800, 600}));
    ASSERT_TRUE(x.waitForPixel(window, 5, 590, rgbOf(2), testing::WINDOW_PATIENCE)) << "the opening screen's background";
    // Typing takes seven seconds; the choice boxes are not there yet.
    EXPECT_NE(x.pixel(window, 105, 590 - 10), rgbOf(10));

    auto xdotool = [&](const std::vector<std::string>& args) { program.xdotool(args); };
    const std::string id = std::to_string(window);
    // A pupil tests the first kanji of the first category on drive Q as PC 5: the record
    // appears in the drive's mjtn folder.
    reachTracing(program, 1, taps);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());

    kanji = kanjiOfFirstCategory(ProgramWindow::dataFolder());
    trace(xdotool, id, strokesIn(ProgramWindow::dataFolder(), kanji));
    const fs::path recordFile = drives / "q" / "mjtn" / "5.dat";
    for (int i = 0; i < 100 && !(fs::exists(recordFile) && fs::file_size(recordFile) == 5); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fs::exists(recordFile)) << "no record of PC 5";
    std::ifstream in(recordFile, std::ios::binary);
    record.assign(std::istreambuf_iterator<char>(in), {});

    EXPECT_EQ(program.close(), std::optional<int>(0));
    fs::remove_all(drives);
}


// fullscreen = on (here from the environment) on the 1920 × 1200 screen: the window fills it,
// the picture twice its size between black bars of 160 pixels, and clicks land where they are
// made on the scaled picture.
TEST(PupilWindow, FullScreenFillsTheScreenAndClicksLandOnTheScaledPicture) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("mojitan-pupil-fullscreen-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::ofstream{folder / "none.conf"};
    ProgramWindow program("mojitan", {"MOJITAN_FULLSCREEN=on", "MOJITAN_DRIVE_ROOT=" + folder.string(),
                                      "MOJITAN_CONFIG=" + (folder / "none.conf").string()});
    testing::XConnection& x = program.x();
    const Window window = program.window();
    EXPECT_EQ(x.clientSize(window), (std::pair<int, int>{1920, 1200}));
    auto at = [](int drawingX, int drawingY) { return std::pair<int, int>{160 + 2 * drawingX, 2 * drawingY}; };
    const auto [bgX, bgY] = at(5, 590);
    ASSERT_TRUE(x.waitForPixel(window, bgX, bgY, rgbOf(2), testing::WINDOW_PATIENCE)) << "the opening screen";
    EXPECT_EQ(x.pixel(window, 80, 600), 0x000000UL) << "the bar on the left";
    EXPECT_EQ(x.pixel(window, 1840, 600), 0x000000UL) << "the bar on the right";
    const std::string id = std::to_string(window);
    auto clickAt = [&](int drawingX, int drawingY) {
        const auto [wx, wy] = at(drawingX, drawingY);
        program.xdotool({"mousemove", "--window", id, std::to_string(wx), std::to_string(wy), "mousedown", "1",
                         "sleep", "0.08", "mouseup", "1", "sleep", "0.3"});
    };
    clickAt(300, 250);
    const auto [boxX, boxY] = at(105, 580);
    ASSERT_TRUE(x.waitForPixel(window, boxX, boxY, rgbOf(10), Seconds(3))) << "a click skips the typing";
    clickAt(500, 450);  // 手動
    const auto [driveX, driveY] = at(62, 132);
    EXPECT_TRUE(x.waitForPixel(window, driveX, driveY, rgbOf(10), Seconds(5))) << "the drive screen";
    EXPECT_EQ(program.close(), std::optional<int>(0));
    fs::remove_all(folder);
}

// Stroke 1 pressed at its start and let go at its end, but by way of a bow 120 px below its
// middle.
std::vector<StrokePoint> bowOfStroke1(const KanjiStrokes& strokes) {
    const StrokePoint a = strokes.points[1][1], b = strokes.endPoints[1];
    return {a, {(a.x + b.x) / 2, (a.y + b.y) / 2 + 120}, b};
}

TEST(PupilWindow, OpensSkipsTheTypingReachesTheDriveScreenAndRecordsAKanjiTestedInManualTest) {
    std::string kanji, record;
    // Stroke 1 by way of the bow (the default rule leaves the way free), every other a
    // straight drag from its first point to its last, in four moves.
    testFirstKanji({}, [](const Xdotool& xdotool, const std::string& id, const KanjiStrokes& strokes) {
        xdotool(dragThrough(id, bowOfStroke1(strokes)));
        for (int s = 2; s <= strokes.strokeCount; ++s) xdotool(dragThrough(id, straightWay(strokes, s)));
    }, kanji, record);
    EXPECT_EQ(record, std::string({0, 0, 0, kanji[kanji.size() - 2], kanji[kanji.size() - 1]}));
}

// Taps, as a touchpad, a pen or a switch sends them (`xdotool click 1`: press and release
// together, shorter than one look of the program), on the mode screen, the drive, PC-number
// and category screens, the kanji table and 読み.
TEST(PupilWindow, TapsChooseOnEveryScreenUpToTheTracing) {
    std::string kanji, record;
    testFirstKanji({}, [](const Xdotool& xdotool, const std::string& id, const KanjiStrokes& strokes) {
        for (int s = 1; s <= strokes.strokeCount; ++s) xdotool(dragThrough(id, straightWay(strokes, s)));
    }, kanji, record, true);
    EXPECT_EQ(record, std::string({0, 0, 0, kanji[kanji.size() - 2], kanji[kanji.size() - 1]}));
}

TEST(PupilWindow, UnderStrictJudgingADragOffTheStrokesCourseIsMarkedWrongAndOneAlongItPasses) {
    std::string kanji, record;
    testFirstKanji({"MOJITAN_JUDGING=strict"}, [](const Xdotool& xdotool, const std::string& id, const KanjiStrokes& strokes) {
        // The bow first: refused, unlike under the default rule.
        xdotool(dragThrough(id, bowOfStroke1(strokes)));
        for (int s = 1; s <= strokes.strokeCount; ++s) {
            std::vector<StrokePoint> way;
            for (int j = 1; j <= strokes.pointCount(s); ++j) way.push_back(strokes.points[s][j]);
            xdotool(dragThrough(id, way));
        }
    }, kanji, record);
    EXPECT_EQ(record, std::string({char(0x80), 0, 0, kanji[kanji.size() - 2], kanji[kanji.size() - 1]}));
}

// A logout (SIGHUP, then SIGTERM) or a Ctrl-C ends the program as closing its window does,
// at whatever wait it stands with the mouse at rest: status 0, and the kanji being traced is
// not recorded.
struct SignalAtAWait {
    const char* wait;
    int signal;
    // Takes the program from its opening screen to the wait; the second kanji of the first
    // category is traced in ManualTest.
    std::function<void(ProgramWindow&, const KanjiStrokes&)> reach;
};

void PrintTo(const SignalAtAWait& c, std::ostream* out) { *out << c.wait; }

class PupilWindowSignals : public ::testing::TestWithParam<SignalAtAWait> {};

TEST_P(PupilWindowSignals, EndTheProgramAtOnceAndRecordNothing) {
    namespace fs = std::filesystem;
    const fs::path drives = fs::temp_directory_path() / ("mojitan-pupil-signal-" + std::to_string(::getpid()));
    for (char letter = 'a'; letter <= 'z'; ++letter) fs::create_directories(drives / std::string(1, letter));
    const KanjiStrokes strokes =
        strokesIn(ProgramWindow::dataFolder(), kanjiOfFirstCategory(ProgramWindow::dataFolder(), 2));
    ASSERT_GE(strokes.strokeCount, 2);

    std::ofstream{drives / "none.conf"};
    ProgramWindow program("mojitan", {"MOJITAN_DRIVE_ROOT=" + drives.string(),
                                      "MOJITAN_CONFIG=" + (drives / "none.conf").string()});
    ASSERT_TRUE(program.x().waitForPixel(program.window(), 5, 590, rgbOf(2), testing::WINDOW_PATIENCE))
        << "the opening screen's background";
    GetParam().reach(program, strokes);
    ASSERT_FALSE(HasFatalFailure());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the mouse at rest
    ASSERT_EQ(::kill(program.pid(), GetParam().signal), 0);
    // A bound for a hang only: the time it takes is measured by the wait benchmark.
    EXPECT_EQ(program.waitForExit(Seconds(10)), std::optional<int>(0));
    EXPECT_FALSE(fs::exists(drives / "q" / "mjtn" / "5.dat")) << "an unfinished kanji was recorded";
    fs::remove_all(drives);
}

const SignalAtAWait SIGNALS_AT_WAITS[] = {
    {"SigintWhileTyping", SIGINT, [](ProgramWindow&, const KanjiStrokes&) {}},
    {"SigtermAtTheModeChoice", SIGTERM,
     [](ProgramWindow& program, const KanjiStrokes&) {
         program.xdotool({"mousemove", "--window", std::to_string(program.window()), "300", "250", "click", "1",
                          "sleep", "0.3"});
     }},
    {"SigtermWaitingForTheSecondStroke", SIGTERM,
     [](ProgramWindow& program, const KanjiStrokes& strokes) {
         reachTracing(program, 2);
         program.xdotool(dragThrough(std::to_string(program.window()), straightWay(strokes, 1)));
     }},
    {"SighupInTheLastDragTheButtonHeldStill", SIGHUP,
     [](ProgramWindow& program, const KanjiStrokes& strokes) {
         reachTracing(program, 2);
         const std::string id = std::to_string(program.window());
         for (int s = 1; s < strokes.strokeCount; ++s) program.xdotool(dragThrough(id, straightWay(strokes, s)));
         // The last stroke pressed and dragged to its end, the button not let go.
         std::vector<std::string> drag = dragThrough(id, straightWay(strokes, strokes.strokeCount));
         drag.erase(std::find(drag.begin(), drag.end(), "mouseup"), drag.end());
         drag.insert(drag.end(), {"sleep", "0.3"});
         program.xdotool(drag);
     }},
};

std::string waitName(const ::testing::TestParamInfo<SignalAtAWait>& info) { return info.param.wait; }

INSTANTIATE_TEST_SUITE_P(AtEveryKindOfWait, PupilWindowSignals, ::testing::ValuesIn(SIGNALS_AT_WAITS), waitName);

// One pupil program per session and display: a second start brings the first one's window to
// the front (here from under a window that covers it) and ends at once with 0; the first
// goes on and nothing is recorded. The lock lies in the runtime folder, or without one in the
// user's private folder in /tmp; a first program killed outright leaves no lock behind.
TEST(PupilWindowOnce, ASecondStartBringsTheFirstToTheFrontAndEnds) {
    namespace fs = std::filesystem;
    const fs::path work = fs::temp_directory_path() / ("mojitan-pupil-once-" + std::to_string(::getpid()));
    fs::create_directories(work / "runtime");
    fs::permissions(work / "runtime", fs::perms::owner_all);
    for (char letter = 'a'; letter <= 'z'; ++letter) fs::create_directories(work / "drives" / std::string(1, letter));
    std::ofstream{work / "none.conf"};
    struct Case {
        const char* name;
        std::string runtime;  // XDG_RUNTIME_DIR; empty: none
        fs::path lockFolder;
    };
    const Case cases[] = {
        {"runtime folder", (work / "runtime").string(), work / "runtime"},
        {"no runtime folder", "", fs::path("/tmp") / ("mojitan-" + std::to_string(::getuid()))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> variables{"MOJITAN_DRIVE_ROOT=" + (work / "drives").string(),
                                                 "MOJITAN_CONFIG=" + (work / "none.conf").string(),
                                                 "XDG_RUNTIME_DIR=" + c.runtime};
        ProgramWindow first("mojitan", variables);
        testing::XConnection& x = first.x();
        ASSERT_TRUE(x.waitForPixel(first.window(), 5, 590, rgbOf(2), testing::WINDOW_PATIENCE)) << "the opening screen";
        const std::string display = first.display().substr(1);
        const fs::path lock = c.lockFolder / ("mojitan-x11--" + display + ".lock");
        std::ifstream lockFile(lock);
        int holder = 0;
        lockFile >> holder;
        EXPECT_EQ(holder, first.pid()) << lock;

        const auto [left, top] = x.screenPosition(first.window());
        const Window cover = x.cover(left, top, 800, 600);
        // The screen's pixels: the window's own would show its picture even when covered.
        ASSERT_TRUE(x.waitForPixel(x.root(), left + 5, top + 590, 0xFFFFFF, Seconds(5))) << "covered";
        std::vector<std::string> environment{"DISPLAY=" + first.display()};
        environment.insert(environment.end(), variables.begin(), variables.end());
        auto start = [&]() {
            return std::make_unique<testing::ChildProcess>(
                std::vector<std::string>{"/bin/sh", "-c",
                                         "cd '" + ProgramWindow::dataFolder().string() + "' && exec ../bin/mojitan"},
                environment, false);
        };
        auto second = start();
        EXPECT_EQ(second->waitForExit(Seconds(20)), std::optional<int>(0));
        EXPECT_TRUE(x.waitForPixel(x.root(), left + 5, top + 590, rgbOf(2), Seconds(5))) << "not in front";
        EXPECT_FALSE(first.waitForExit(Seconds(0.2))) << "the first program ended";
        x.destroy(cover);
        // The first still answers a click: the typing skipped, the mode choice.
        first.click(300, 250);
        EXPECT_TRUE(x.waitForPixel(first.window(), 105, 580, rgbOf(10), Seconds(5))) << "the mode choice";

        // Killed outright, the first leaves no lock: the next start opens its window.
        ASSERT_EQ(::kill(first.pid(), SIGKILL), 0);
        first.waitForExit(Seconds(10));
        auto third = start();
        EXPECT_TRUE(x.findWindowOf(third->pid(), testing::WINDOW_PATIENCE)) << "no window after the first was killed";
        EXPECT_FALSE(fs::exists(work / "drives" / "q" / "mjtn")) << "something was recorded";
    }
    fs::remove_all(work);
}

} // namespace
} // namespace mojitan
