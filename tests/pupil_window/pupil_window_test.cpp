// build/bin/mojitan in a real window under a private Xvfb, started as `make run` starts it
// (current folder build/data, the drive root from MOJITAN_DRIVE_ROOT): the window opens on
// the typed opening screen, a click skips the typing, a click on 手動 reaches the drive
// screen, a kanji tested there leaves its record in <drive root>/q/mjtn/5.dat, and closing
// the window ends the program with status 0; once more with the strict judging switched on
// through the environment.

#include <gtest/gtest.h>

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

namespace mojitan {
namespace {

using testing::ProgramWindow;
using testing::Seconds;

// The first kanji of the first category of the curriculum, and its strokes.
std::string firstKanji(const std::filesystem::path& data) {
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(data);
    const std::string kanji = readKanjiList(readCategoryList().front()).front();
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

// One press-drag-release through the points, as xdotool arguments: pressed at the first,
// moved to each of the others in turn, let go at the last and then moved a pixel aside (a
// release on the start's column waits for the pointer to move).
std::vector<std::string> dragThrough(const std::string& id, const std::vector<StrokePoint>& points) {
    auto at = [&](const StrokePoint& p, long shift = 0) {
        return std::vector<std::string>{"mousemove", "--window", id, std::to_string(std::lround(p.x) + shift),
                                        std::to_string(std::lround(p.y))};
    };
    std::vector<std::string> drag = at(points.front());
    drag.insert(drag.end(), {"sleep", "0.05", "mousedown", "1", "sleep", "0.1"});
    for (std::size_t k = 1; k < points.size(); ++k) {
        const auto move = at(points[k]);
        drag.insert(drag.end(), move.begin(), move.end());
        drag.insert(drag.end(), {"sleep", "0.03"});
    }
    drag.insert(drag.end(), {"mouseup", "1", "sleep", "0.05"});
    const auto aside = at(points.back(), 1);
    drag.insert(drag.end(), aside.begin(), aside.end());
    drag.insert(drag.end(), {"sleep", "0.2"});
    return drag;
}

// Starts build/bin/mojitan with the environment added, checks its window, tests the first
// kanji of the first category on drive Q as PC 5 with the strokes traced by `trace`, closes
// the window and hands back that kanji and the record it left.
void testFirstKanji(const std::vector<std::string>& environment,
                    const std::function<void(const Xdotool&, const std::string&, const KanjiStrokes&)>& trace,
                    std::string& kanji, std::string& record) {
    namespace fs = std::filesystem;
    const fs::path drives = fs::temp_directory_path() / ("mojitan-pupil-window-" + std::to_string(::getpid()));
    for (char letter = 'a'; letter <= 'z'; ++letter) fs::create_directories(drives / std::string(1, letter));

    // No configuration file of this machine: only what the test sets.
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
    xdotool({"mousemove", "--window", id, "300", "250", "click", "1"});
    ASSERT_TRUE(x.waitForPixel(window, 105, 580, rgbOf(10), Seconds(3))) << "a click skips the typing";
    // 手動, pressed and let go as a hand does.
    xdotool({"mousemove", "--window", id, "500", "450", "mousedown", "1", "sleep", "0.1", "mouseup", "1"});
    ASSERT_TRUE(x.waitForPixel(window, 62, 132, rgbOf(10), Seconds(5))) << "the drive screen";

    // A pupil tests the first kanji of the first category on drive Q as PC 5: the record
    // appears in the drive's mjtn folder.
    auto clickAt = [&](int px, int py) {
        xdotool({"mousemove", "--window", id, std::to_string(px), std::to_string(py), "mousedown", "1", "sleep",
                 "0.08", "mouseup", "1", "sleep", "0.3"});
    };
    clickAt(200, 270);  // Q:
    ASSERT_TRUE(x.waitForPixel(window, 62, 132, rgbOf(4), Seconds(5))) << "the PC-number screen";
    clickAt(240, 150);  // 5
    ASSERT_TRUE(x.waitForPixel(window, 102, 152, rgbOf(3), Seconds(5))) << "the category screen";
    clickAt(250, 175);
    ASSERT_TRUE(x.waitForPixel(window, 601, 131, rgbOf(10), Seconds(5))) << "the main screen";
    clickAt(615, 178);
    ASSERT_TRUE(x.waitForPixel(window, 522, 52, rgbOf(5), Seconds(5))) << "the 読み button";
    clickAt(545, 65);
    ASSERT_TRUE(x.waitForPixel(window, 522, 52, rgbOf(2), Seconds(5))) << "the 読み button erased";

    kanji = firstKanji(ProgramWindow::dataFolder());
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
        for (int s = 2; s <= strokes.strokeCount; ++s) {
            const StrokePoint a = strokes.points[s][1], b = strokes.endPoints[s];
            std::vector<StrokePoint> way{a};
            for (int k = 1; k <= 4; ++k) way.push_back({a.x + (b.x - a.x) * k / 4, a.y + (b.y - a.y) * k / 4});
            xdotool(dragThrough(id, way));
        }
    }, kanji, record);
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

} // namespace
} // namespace mojitan
