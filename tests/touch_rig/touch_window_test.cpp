// build/bin/mojitan on a real X server with a direct multitouch screen and a pen (touch_rig.h),
// started as `make run` starts it: a pupil chooses on every screen with a finger or the pen,
// tests 右 in 手動検査 and leaves its record in <drive root>/q/mjtn/5.dat. Each case ends in the
// record's bytes or the screen's pixels.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>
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
#include "tests/touch_rig/touch_rig.h"

namespace mojitan {
namespace {

using testing::ChildProcess;
using testing::ScreenPoint;
using testing::Seconds;
using testing::TouchRig;
using testing::TouchScreen;

// Generous: the machine may be busy with other tests; nothing waits this long when all works.
constexpr Seconds PATIENCE(20);
// 右, the second kanji of the first category: five strokes, the third starting on the whole
// column x = 320.
constexpr int KANJI_NUMBER = 2;

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

unsigned long rgbOf(int paletteColour) {
    const Rgb c = Palette::colour(paletteColour);
    return (static_cast<unsigned long>(c.r) << 16) | (static_cast<unsigned long>(c.g) << 8) | c.b;
}

std::filesystem::path dataFolder() { return std::filesystem::path(MOJITAN_BINARY_DIR) / "data"; }

struct TestKanji {
    std::string text;  // CP932
    KanjiStrokes strokes;
};

TestKanji kanjiOfFirstCategory(int n) {
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dataFolder());
    TestKanji kanji;
    kanji.text = readKanjiList(readCategoryList().front()).at(static_cast<std::size_t>(n - 1));
    loadKanjiStrokes(kanji.strokes, kanji.text);
    closeAllFiles();
    std::filesystem::current_path(previous);
    return kanji;
}

// The record a kanji traced without a miss leaves: three empty masks and its two bytes.
std::string cleanRecordOf(const std::string& kanji) {
    return std::string({0, 0, 0, kanji[kanji.size() - 2], kanji[kanji.size() - 1]});
}

// build/bin/mojitan on the rig's display, in build/data, with drives of its own and exactly
// the settings given; the drawing area's pixel (x, y) on the screen.
class RigProgram {
public:
    RigProgram(TouchRig& rig, const std::string& settings)
        : rig_(rig),
          drives_(rig.folder() / "drives"),
          x_(std::make_unique<testing::XConnection>(rig.display())) {
        for (char letter = 'a'; letter <= 'z'; ++letter) std::filesystem::create_directories(drives_ / std::string(1, letter));
        std::ofstream(rig.folder() / "mojitan.conf") << settings;
        const std::string command = "cd '" + dataFolder().string() + "' && exec ../bin/mojitan";
        program_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"/bin/sh", "-c", command},
            std::vector<std::string>{"DISPLAY=" + rig.display(), "MOJITAN_DRIVE_ROOT=" + drives_.string(),
                                     "MOJITAN_CONFIG=" + (rig.folder() / "mojitan.conf").string()},
            false);
        const std::optional<Window> window = x_->findWindowOf(program_->pid(), Seconds(60));
        if (!window) throw std::runtime_error("no viewable window of build/bin/mojitan");
        window_ = *window;
        placeDrawingArea();
    }

    testing::XConnection& x() { return *x_; }
    Window window() const { return window_; }
    std::filesystem::path recordFile() const { return drives_ / "q" / "mjtn" / "5.dat"; }

    // Where the 800 × 600 drawing area lies in the window: all of a window of that size, or
    // scaled whole into a larger one with its 4:3 kept and centred.
    void placeDrawingArea() {
        const auto [width, height] = x_->clientSize(window_);
        scale_ = std::min(width / 800.0, height / 600.0);
        offsetX_ = (width - 800 * scale_) / 2;
        offsetY_ = (height - 600 * scale_) / 2;
    }
    double scale() const { return scale_; }
    // The window pixel showing drawing-area pixel (x, y) (its top-left one when scaled).
    std::pair<int, int> windowPixel(double x, double y) const {
        return {static_cast<int>(std::floor(offsetX_ + x * scale_)), static_cast<int>(std::floor(offsetY_ + y * scale_))};
    }
    ScreenPoint onScreen(double x, double y) {
        const auto [wx, wy] = x_->screenPosition(window_);
        const auto [px, py] = windowPixel(x, y);
        return {static_cast<double>(wx + px), static_cast<double>(wy + py)};
    }
    unsigned long pixel(double x, double y) {
        const auto [px, py] = windowPixel(x, y);
        return x_->pixel(window_, px, py);
    }
    bool waitForPixel(double x, double y, int colour, Seconds timeout = PATIENCE) {
        const auto [px, py] = windowPixel(x, y);
        return x_->waitForPixel(window_, px, py, rgbOf(colour), timeout);
    }
    // Pixels of the drawing area's rectangle (x, y, width, height) in the colour.
    int countPixels(int x, int y, int width, int height, int colour) {
        const auto [px, py] = windowPixel(x, y);
        const auto [qx, qy] = windowPixel(x + width, y + height);
        const unsigned long rgb = rgbOf(colour);
        return x_->countPixels(window_, px, py, qx - px, qy - py, [&](unsigned long c) { return c == rgb; });
    }

    // The window's colours over the drawing area's rectangle (x, y, width, height), row by row.
    std::vector<unsigned long> areaPixels(double x, double y, int width, int height) {
        const ScreenPoint corner = onScreen(x, y);
        return rig_.screenPixels(static_cast<int>(corner.x), static_cast<int>(corner.y),
                                 static_cast<int>(width * scale_), static_cast<int>(height * scale_));
    }
    // Once the window has the size (a full-screen window is mapped first and sized after),
    // the drawing area placed in it again.
    bool waitForClientSize(int width, int height) {
        for (auto until = std::chrono::steady_clock::now() + PATIENCE; std::chrono::steady_clock::now() < until;) {
            if (x_->clientSize(window_) == std::pair<int, int>{width, height}) {
                placeDrawingArea();
                return true;
            }
            sleepMs(20);
        }
        return false;
    }

    // The record once it is whole, or nothing.
    std::optional<std::string> waitForRecord() {
        namespace fs = std::filesystem;
        for (int i = 0; i < 200; ++i) {
            std::error_code error;
            if (fs::file_size(recordFile(), error) == 5 && !error) {
                std::ifstream in(recordFile(), std::ios::binary);
                return std::string(std::istreambuf_iterator<char>(in), {});
            }
            sleepMs(50);
        }
        return std::nullopt;
    }

    std::optional<int> close() {
        x_->sendDeleteWindow(window_);
        return program_->waitForExit(PATIENCE);
    }

private:
    TouchRig& rig_;
    std::filesystem::path drives_;
    std::unique_ptr<testing::XConnection> x_;
    std::unique_ptr<ChildProcess> program_;
    Window window_ = 0;
    double scale_ = 1, offsetX_ = 0, offsetY_ = 0;
};

// What touches the screen: a finger (a contact of the touchscreen) or the pen.
class Hand {
public:
    virtual ~Hand() = default;
    virtual void down(ScreenPoint at) = 0;
    virtual void moveTo(ScreenPoint to) = 0;
    virtual void up() = 0;
};

class Finger : public Hand {
public:
    Finger(TouchScreen& touchscreen, int slot = 0, int major = TouchScreen::FINGER_MAJOR)
        : touchscreen_(touchscreen), slot_(slot), major_(major) {}
    void down(ScreenPoint at) override { touchscreen_.press(slot_, at, major_); }
    void moveTo(ScreenPoint to) override { touchscreen_.move(slot_, to); }
    void up() override { touchscreen_.lift(slot_); }

private:
    TouchScreen& touchscreen_;
    int slot_, major_;
};

// The pen comes near the screen before it touches, as a hand brings it, and stays near
// between strokes.
class PenHand : public Hand {
public:
    explicit PenHand(testing::Pen& pen) : pen_(pen) {}
    ~PenHand() override { pen_.leave(); }
    void down(ScreenPoint at) override {
        pen_.hover(at);
        sleepMs(30);
        pen_.touch();
    }
    void moveTo(ScreenPoint to) override { pen_.move(to); }
    void up() override { pen_.lift(); }

private:
    testing::Pen& pen_;
};

// The mouse, moved and pressed through XTEST with xdotool.
class Mouse : public Hand {
public:
    explicit Mouse(TouchRig& rig) : rig_(rig) {}
    void down(ScreenPoint at) override { run({"mousemove", position(at.x), position(at.y), "mousedown", "1"}); }
    void moveTo(ScreenPoint to) override { run({"mousemove", position(to.x), position(to.y)}); }
    void up() override { run({"mouseup", "1"}); }

private:
    static std::string position(double v) { return std::to_string(std::lround(v)); }
    void run(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "xdotool");
        ASSERT_EQ(testing::runCommand(arguments, {"DISPLAY=" + rig_.display()}, PATIENCE), 0) << "xdotool failed";
    }
    TouchRig& rig_;
};

std::unique_ptr<Hand> fingerOf(TouchRig& rig) { return std::make_unique<Finger>(rig.touchscreen()); }
std::unique_ptr<Hand> penOf(TouchRig& rig) { return std::make_unique<PenHand>(rig.pen()); }
std::unique_ptr<Hand> mouseOf(TouchRig& rig) { return std::make_unique<Mouse>(rig); }

// A tap held `holdMs` at drawing-area position (x, y), then a rest.
void tap(RigProgram& program, Hand& hand, double x, double y, int holdMs) {
    hand.down(program.onScreen(x, y));
    sleepMs(holdMs);
    hand.up();
    sleepMs(300);
}

// Pressed at the first point, moved through the others, lifted at the last; `during` runs
// halfway along the way.
void drag(RigProgram& program, Hand& hand, const std::vector<StrokePoint>& way,
          const std::function<void()>& during = {}) {
    hand.down(program.onScreen(way.front().x, way.front().y));
    sleepMs(100);
    for (std::size_t k = 1; k < way.size(); ++k) {
        hand.moveTo(program.onScreen(way[k].x, way[k].y));
        sleepMs(40);
        if (k == way.size() / 2 && during) during();
    }
    hand.up();
    sleepMs(100);
}

// A straight way along stroke s from its first point to its last, in four moves. The
// program waits for the pointer to leave the start's column before it judges a release
// there, and a lifted finger moves no more: the way ends a pixel beside that column.
std::vector<StrokePoint> straightWay(const KanjiStrokes& strokes, int s) {
    const StrokePoint a = strokes.points[s][1], b = strokes.endPoints[s];
    std::vector<StrokePoint> way{a};
    for (int k = 1; k <= 4; ++k) way.push_back({a.x + (b.x - a.x) * k / 4, a.y + (b.y - a.y) * k / 4});
    if (std::lround(way.back().x) == a.x) way.back().x += 1;
    return way;
}

// Stroke s passed at its first try: its "○" in the tries table, the message bar not red.
bool strokePassed(RigProgram& program, int s) {
    for (auto until = std::chrono::steady_clock::now() + PATIENCE; std::chrono::steady_clock::now() < until;) {
        if (program.pixel(202, 52) == rgbOf(5)) return false;  // "ちがうよ！もう一度"
        if (program.countPixels(70, 20 * s + 65, 18, 18, 5) > 0) return true;
        sleepMs(20);
    }
    return false;
}

// From the opening screen: the typing skipped, 手動 on drive Q as PC 5, the first category,
// its n-th kanji, 読み; every choice a tap held `holdMs`. The program then waits for stroke 1.
void reachTracing(RigProgram& program, Hand& hand, int n, int holdMs) {
    ASSERT_TRUE(program.waitForPixel(5, 590, 2, Seconds(60))) << "the opening screen's background";
    tap(program, hand, 300, 250, holdMs);
    ASSERT_TRUE(program.waitForPixel(105, 580, 10)) << "a tap skips the typing";
    tap(program, hand, 500, 450, holdMs);  // 手動
    ASSERT_TRUE(program.waitForPixel(62, 132, 10)) << "the drive screen";
    tap(program, hand, 200, 270, holdMs);  // Q:
    ASSERT_TRUE(program.waitForPixel(62, 132, 4)) << "the PC-number screen";
    tap(program, hand, 240, 150, holdMs);  // 5
    ASSERT_TRUE(program.waitForPixel(102, 152, 3)) << "the category screen";
    tap(program, hand, 250, 175, holdMs);
    ASSERT_TRUE(program.waitForPixel(601, 131, 10)) << "the main screen";
    tap(program, hand, 615 + 25 * (n - 1), 178, holdMs);
    ASSERT_TRUE(program.waitForPixel(522, 52, 5)) << "the 読み button";
    tap(program, hand, 545, 65, holdMs);
    ASSERT_TRUE(program.waitForPixel(522, 52, 2)) << "the 読み button erased";
}

// A failing case leaves the screen as it was in build/snapshots/touch-<case>.png (made
// after the program, it is destroyed before it).
class SnapshotOnFailure {
public:
    explicit SnapshotOnFailure(TouchRig& rig) : rig_(rig) {}
    ~SnapshotOnFailure() {
        if (!::testing::Test::HasFailure()) return;
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("touch-") + test->test_suite_name() + "-" + test->name();
        std::replace(name.begin(), name.end(), '/', '-');
        const std::filesystem::path file = std::filesystem::path(MOJITAN_BINARY_DIR) / "snapshots" / (name + ".png");
        try {
            rig_.writeScreenPng(file);
            std::cerr << "the screen: " << file << "\n";
        } catch (const std::exception& e) {
            std::cerr << e.what() << "\n";
        }
    }

private:
    TouchRig& rig_;
};

// ---- the devices themselves ---------------------------------------------------------------

TEST(TouchRig, XorgSeesADirectTouchscreenOfTenContactsAndAPenWithPressure) {
    TouchRig rig;
    const std::vector<std::string> devices = rig.inputDevices();
    EXPECT_NE(std::find(devices.begin(), devices.end(), "touchscreen"), devices.end());
    EXPECT_NE(std::find(devices.begin(), devices.end(), "pen"), devices.end());
    auto describe = [&](const std::string& device) {
        ChildProcess list({"xinput", "list", "--long", device}, {"DISPLAY=" + rig.display()}, true);
        std::string text;
        while (const std::optional<std::string> line = list.readLine(Seconds(10))) text += *line + "\n";
        list.waitForExit(Seconds(10));
        return text;
    };
    const std::string touchscreen = describe("touchscreen");
    EXPECT_NE(touchscreen.find("XITouchClass"), std::string::npos) << touchscreen;
    EXPECT_NE(touchscreen.find("Touch mode: direct"), std::string::npos) << touchscreen;
    EXPECT_NE(touchscreen.find("Max number of touches: 10"), std::string::npos) << touchscreen;
    const std::string pen = describe("pen");
    EXPECT_NE(pen.find("Abs Pressure"), std::string::npos) << pen;
    EXPECT_EQ(pen.find("XITouchClass"), std::string::npos) << pen;
}

// A contact and the pen land on the very pixel they are put down at, corners included, at
// both screen sizes: the core pointer follows the first contact and the pen.
TEST(TouchRig, AFingerAndThePenLandOnThePixelTheyAreSentTo) {
    for (const auto& [width, height] : {std::pair{1280, 800}, std::pair{1920, 1200}}) {
        TouchRig rig(width, height);
        Display* display = XOpenDisplay(rig.display().c_str());
        ASSERT_NE(display, nullptr);
        auto pointer = [&] {
            Window root = 0, child = 0;
            int x = -1, y = -1, wx = 0, wy = 0;
            unsigned mask = 0;
            XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &wx, &wy, &mask);
            return std::pair{x, y};
        };
        auto waitForPointer = [&](std::pair<int, int> wanted) {
            for (int i = 0; i < 100 && pointer() != wanted; ++i) sleepMs(10);
            return pointer();
        };
        const std::vector<std::pair<int, int>> points{
            {0, 0}, {width - 1, height - 1}, {width - 1, 0}, {0, height - 1}, {width / 3, height / 7}, {641, 399}};
        // The pen goes to the point mirrored through the middle, so it has to move the pointer.
        for (const auto& p : points) {
            const std::pair<int, int> q{width - 1 - p.first, height - 1 - p.second};
            rig.touchscreen().press(0, {static_cast<double>(p.first), static_cast<double>(p.second)});
            EXPECT_EQ(waitForPointer(p), p) << "a finger at " << width << "x" << height;
            rig.touchscreen().lift(0);
            sleepMs(50);  // a hand takes up the pen
            rig.pen().hover({static_cast<double>(q.first), static_cast<double>(q.second)});
            EXPECT_EQ(waitForPointer(q), q) << "the pen at " << width << "x" << height;
            rig.pen().leave();
            sleepMs(50);
        }
        XCloseDisplay(display);
    }
}

// ---- a whole 手動検査 ----------------------------------------------------------------------

struct WholeTest {
    const char* name;
    // The hand for the choices and the one for the strokes (the same device).
    std::function<std::unique_ptr<Hand>(TouchRig&)> hand;
    int tapHoldMs;
    // Runs halfway along stroke 1's drag (nothing: an empty function).
    std::function<void(RigProgram&, TouchRig&)> duringFirstStroke;
};

void PrintTo(const WholeTest& c, std::ostream* out) { *out << c.name; }

class TouchWholeTest : public ::testing::TestWithParam<WholeTest> {};

TEST_P(TouchWholeTest, RecordsTheKanjiTracedWithoutAMiss) {
    const TestKanji kanji = kanjiOfFirstCategory(KANJI_NUMBER);
    TouchRig rig;
    RigProgram program(rig, "");
    SnapshotOnFailure snapshot(rig);  // taken before the program ends
    std::unique_ptr<Hand> hand = GetParam().hand(rig);
    reachTracing(program, *hand, KANJI_NUMBER, GetParam().tapHoldMs);
    ASSERT_FALSE(HasFatalFailure());
    for (int s = 1; s <= kanji.strokes.strokeCount; ++s) {
        std::function<void()> during;
        if (s == 1 && GetParam().duringFirstStroke) during = [&] { GetParam().duringFirstStroke(program, rig); };
        drag(program, *hand, straightWay(kanji.strokes, s), during);
        ASSERT_TRUE(strokePassed(program, s)) << "stroke " << s;
    }
    EXPECT_EQ(program.waitForRecord(), std::optional<std::string>(cleanRecordOf(kanji.text)));
    EXPECT_EQ(program.close(), std::optional<int>(0));
}

const WholeTest WHOLE_TESTS[] = {
    {"ByFinger", fingerOf, 60, {}},
    {"ByPen", penOf, 60, {}},
    // Taps shorter than one look of the program: the choice must still be seen.
    {"ByFingerTapsOf8Ms", fingerOf, 8, {}},
    // A second finger lands in the writing area, away from every stroke, while stroke 1 is
    // dragged, moves and lifts.
    {"ASecondFingerMidStrokeIsIgnored", fingerOf, 60,
     [](RigProgram& program, TouchRig& rig) {
         Finger second(rig.touchscreen(), 1);
         second.down(program.onScreen(530, 440));
         sleepMs(60);
         second.moveTo(program.onScreen(540, 445));
         sleepMs(60);
         second.up();
         sleepMs(40);
     }},
};

std::string wholeTestName(const ::testing::TestParamInfo<WholeTest>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(ManualTest, TouchWholeTest, ::testing::ValuesIn(WHOLE_TESTS), wholeTestName);

// ---- a hand resting on the screen ----------------------------------------------------------

// A palm put down in the writing area, away from every stroke's start, before stroke 1 and
// left there, still, while the strokes are traced; lifted once the record is written.
struct RestingPalm {
    const char* name;
    std::function<std::unique_ptr<Hand>(TouchRig&)> tracer;
};

void PrintTo(const RestingPalm& c, std::ostream* out) { *out << c.name; }

class TouchRestingPalm : public ::testing::TestWithParam<RestingPalm> {};

TEST_P(TouchRestingPalm, LeavesEveryStrokeToTheWritingHand) {
    const TestKanji kanji = kanjiOfFirstCategory(KANJI_NUMBER);
    TouchRig rig;
    RigProgram program(rig, "");
    SnapshotOnFailure snapshot(rig);  // taken before the program ends
    std::unique_ptr<Hand> hand = GetParam().tracer(rig);
    reachTracing(program, *hand, KANJI_NUMBER, 60);
    ASSERT_FALSE(HasFatalFailure());
    Finger palm(rig.touchscreen(), 5, TouchScreen::PALM_MAJOR);
    palm.down(program.onScreen(540, 445));
    sleepMs(200);
    for (int s = 1; s <= kanji.strokes.strokeCount; ++s) {
        drag(program, *hand, straightWay(kanji.strokes, s));
        ASSERT_TRUE(strokePassed(program, s)) << "stroke " << s;
    }
    EXPECT_EQ(program.waitForRecord(), std::optional<std::string>(cleanRecordOf(kanji.text)));
    palm.up();
    EXPECT_EQ(program.close(), std::optional<int>(0));
}

const RestingPalm RESTING_PALMS[] = {
    {"PalmFirstThenAFinger", fingerOf},
    {"PalmRestingWhileThePenTraces", penOf},
};

std::string restingPalmName(const ::testing::TestParamInfo<RestingPalm>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(ManualTest, TouchRestingPalm, ::testing::ValuesIn(RESTING_PALMS), restingPalmName);

// ---- a release on the start's column --------------------------------------------------------

struct TracingHand {
    const char* name;
    std::function<std::unique_ptr<Hand>(TouchRig&)> make;
};

void PrintTo(const TracingHand& c, std::ostream* out) { *out << c.name; }

class TouchVerticalLift : public ::testing::TestWithParam<TracingHand> {};

// Stroke 3 of 右 starts on the whole column x = 320 and ends 9.7 px right of it: traced
// straight down that column and lifted there, it is judged where it was lifted (a right
// one); a lifted finger never moves again, so nothing may wait for the pointer to leave.
TEST_P(TouchVerticalLift, IsJudgedWhereItIsMade) {
    const TestKanji kanji = kanjiOfFirstCategory(KANJI_NUMBER);
    ASSERT_EQ(kanji.strokes.points[3][1].x, 320.0f);
    TouchRig rig;
    RigProgram program(rig, "");
    SnapshotOnFailure snapshot(rig);  // taken before the program ends
    std::unique_ptr<Hand> hand = GetParam().make(rig);
    reachTracing(program, *hand, KANJI_NUMBER, 60);
    ASSERT_FALSE(HasFatalFailure());
    for (int s = 1; s <= kanji.strokes.strokeCount; ++s) {
        std::vector<StrokePoint> way = straightWay(kanji.strokes, s);
        if (s == 3) {
            const StrokePoint start = kanji.strokes.points[3][1];
            way = {start};
            for (int k = 1; k <= 4; ++k) way.push_back({start.x, start.y + (kanji.strokes.endPoints[3].y - start.y) * k / 4});
        }
        drag(program, *hand, way);
        ASSERT_TRUE(strokePassed(program, s)) << "stroke " << s;
    }
    EXPECT_EQ(program.waitForRecord(), std::optional<std::string>(cleanRecordOf(kanji.text)));
    EXPECT_EQ(program.close(), std::optional<int>(0));
}

INSTANTIATE_TEST_SUITE_P(
    ManualTest, TouchVerticalLift,
    ::testing::Values(TracingHand{"ByFinger", fingerOf}, TracingHand{"ByPen", penOf}, TracingHand{"ByMouse", mouseOf}),
    [](const ::testing::TestParamInfo<TracingHand>& info) { return std::string(info.param.name); });

// ---- a trail to see --------------------------------------------------------------------------

// The writing area, (199, 99)–(570, 463).
constexpr int AREA_X = 199, AREA_Y = 99, AREA_WIDTH = 372, AREA_HEIGHT = 365;

struct TrailSetting {
    const char* name;
    const char* settings;
    bool trailSeen;
};

void PrintTo(const TrailSetting& c, std::ostream* out) { *out << c.name; }

class TouchTrail : public ::testing::TestWithParam<TrailSetting> {};

// Stroke 1 pressed at its start and dragged away from its end: while the finger is down the
// line it has drawn shows on every point it passed (with the trail on) or nothing in the
// writing area changes (without); lifted there, the stroke is a miss, and the writing area
// is as it was before the drag. Traced right after that, only the painted stroke is left.
TEST_P(TouchTrail, ShowsTheDragWhileTheFingerIsDownAndNothingOfItAfterAMiss) {
    const TestKanji kanji = kanjiOfFirstCategory(KANJI_NUMBER);
    TouchRig rig;
    RigProgram program(rig, GetParam().settings);
    SnapshotOnFailure snapshot(rig);
    Finger finger(rig.touchscreen());
    reachTracing(program, finger, KANJI_NUMBER, 60);
    ASSERT_FALSE(HasFatalFailure());
    sleepMs(200);
    const std::vector<unsigned long> before = program.areaPixels(AREA_X, AREA_Y, AREA_WIDTH, AREA_HEIGHT);

    const StrokePoint start = kanji.strokes.points[1][1];
    const std::vector<StrokePoint> way{start, {420, 200}, {460, 260}, {480, 330}, {500, 400}};
    ASSERT_GE(std::abs(500 - kanji.strokes.endPoints[1].x) + std::abs(400 - kanji.strokes.endPoints[1].y), 60.0f);
    finger.down(program.onScreen(start.x, start.y));
    sleepMs(100);
    for (std::size_t k = 1; k < way.size(); ++k) {
        finger.moveTo(program.onScreen(way[k].x, way[k].y));
        sleepMs(60);
    }
    sleepMs(300);  // held still at the far end
    const std::vector<unsigned long> during = program.areaPixels(AREA_X, AREA_Y, AREA_WIDTH, AREA_HEIGHT);
    auto at = [&](const std::vector<unsigned long>& pixels, const StrokePoint& p) {
        return pixels[static_cast<std::size_t>(std::lround(p.y) - AREA_Y) * AREA_WIDTH +
                      static_cast<std::size_t>(std::lround(p.x) - AREA_X)];
    };
    std::size_t changed = 0;
    for (std::size_t i = 0; i < before.size(); ++i) changed += before[i] != during[i];
    if (GetParam().trailSeen) {
        for (std::size_t k = 1; k < way.size(); ++k)
            EXPECT_NE(at(during, way[k]), at(before, way[k])) << "no trail at (" << way[k].x << ", " << way[k].y << ")";
        // Halfway between two readings of the pointer too: a line, not dots.
        const StrokePoint between{(way[2].x + way[3].x) / 2, (way[2].y + way[3].y) / 2};
        EXPECT_NE(at(during, between), at(before, between)) << "the trail is not a line";
        // And nothing but the line: every changed pixel lies near the way.
        auto nearTheWay = [&](double x, double y) {
            for (std::size_t k = 1; k < way.size(); ++k) {
                const double ax = way[k - 1].x, ay = way[k - 1].y, dx = way[k].x - ax, dy = way[k].y - ay;
                const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
                if (std::hypot(x - ax - t * dx, y - ay - t * dy) <= 12) return true;
            }
            return false;
        };
        std::size_t astray = 0;
        for (std::size_t i = 0; i < before.size(); ++i)
            if (before[i] != during[i] &&
                !nearTheWay(AREA_X + static_cast<double>(i % AREA_WIDTH), AREA_Y + static_cast<double>(i / AREA_WIDTH)))
                ++astray;
        EXPECT_EQ(astray, 0u) << "pixels away from the way changed";
    } else {
        EXPECT_EQ(changed, 0u) << "pixels of the writing area changed during the drag";
    }

    finger.up();
    ASSERT_TRUE(program.waitForPixel(202, 52, 5)) << "the miss is shown";
    sleepMs(200);
    const std::vector<unsigned long> after = program.areaPixels(AREA_X, AREA_Y, AREA_WIDTH, AREA_HEIGHT);
    std::size_t left = 0;
    for (std::size_t i = 0; i < before.size(); ++i) left += before[i] != after[i];
    EXPECT_EQ(left, 0u) << "pixels of the trail stayed after the miss";

    // Stroke 1 again, straight from its start to its end, which the stroke itself is not:
    // at this good release the line gives way to the painted stroke, and all that changed
    // in the writing area is that stroke's black.
    drag(program, finger, straightWay(kanji.strokes, 1));
    ASSERT_TRUE(program.waitForPixel(202, 52, 9)) << "stroke 2 asked for";
    sleepMs(200);
    const std::vector<unsigned long> painted = program.areaPixels(AREA_X, AREA_Y, AREA_WIDTH, AREA_HEIGHT);
    std::size_t black = 0, other = 0;
    for (std::size_t i = 0; i < before.size(); ++i)
        if (before[i] != painted[i]) ++(painted[i] == rgbOf(0) ? black : other);
    EXPECT_GT(black, 1000u) << "stroke 1 is not painted";
    EXPECT_EQ(other, 0u) << "pixels of another colour than the painted stroke's changed";
    EXPECT_EQ(program.close(), std::optional<int>(0));
}

const TrailSetting TRAIL_SETTINGS[] = {
    {"On", "trail = on\n", true},
    {"OffByDefault", "", false},
};

std::string trailName(const ::testing::TestParamInfo<TrailSetting>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(ManualTest, TouchTrail, ::testing::ValuesIn(TRAIL_SETTINGS), trailName);

// ---- full screen ------------------------------------------------------------------------------

// On a 1920 × 1200 screen the 800 × 600 picture fills the height, twice as large, its 4:3
// kept with bars left and right; every tap and stroke lands on what it points at, and the
// record is written as in a window.
TEST(TouchFullScreen, ScalesThePictureKeepingItsShapeAndTapsAndStrokesLand) {
    const TestKanji kanji = kanjiOfFirstCategory(KANJI_NUMBER);
    TouchRig rig(1920, 1200);
    RigProgram program(rig, "fullscreen = on\n");
    SnapshotOnFailure snapshot(rig);
    ASSERT_TRUE(program.waitForClientSize(1920, 1200)) << "the window covers the screen";
    EXPECT_EQ(program.scale(), 2.0);
    EXPECT_EQ(program.x().screenPosition(program.window()), (std::pair<int, int>{0, 0}));
    ASSERT_TRUE(program.waitForPixel(5, 590, 2, Seconds(60))) << "the opening screen's background";
    // The picture's corners are at (160, 0) and (1759, 1199); outside them the bars.
    const std::vector<unsigned long> row = rig.screenPixels(0, 600, 1920, 1);
    EXPECT_EQ(row[160], rgbOf(2));
    EXPECT_EQ(row[1759], rgbOf(2));
    EXPECT_NE(row[159], rgbOf(2));
    EXPECT_NE(row[1760], rgbOf(2));
    EXPECT_EQ(rig.screenPixels(160, 0, 1, 1).front(), rgbOf(2));
    EXPECT_EQ(rig.screenPixels(1759, 1199, 1, 1).front(), rgbOf(2));

    Finger finger(rig.touchscreen());
    reachTracing(program, finger, KANJI_NUMBER, 60);
    ASSERT_FALSE(HasFatalFailure());
    for (int s = 1; s <= kanji.strokes.strokeCount; ++s) {
        drag(program, finger, straightWay(kanji.strokes, s));
        ASSERT_TRUE(strokePassed(program, s)) << "stroke " << s;
    }
    EXPECT_EQ(program.waitForRecord(), std::optional<std::string>(cleanRecordOf(kanji.text)));
    EXPECT_EQ(program.close(), std::optional<int>(0));
}

} // namespace
} // namespace mojitan
