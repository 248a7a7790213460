// The Windows build's programs in real windows under wine, in a private Xvfb, as a PC of a
// school's room runs them: drive Q is a folder mapped in the wine prefix, and the PC is set
// up as drive Q, PC 7 by %ProgramData%\Mojitan\mojitan.conf. A pupil tests 右 in 手動検査 with
// stroke 1 pressed off its start: Q:\mjtn\7.dat holds exactly 80 00 00 89 45 and the lesson
// log Q:\mjtn\log\7.csv its line; the teacher's table on the same drive marks PC 7's
// stroke 1. wine takes a press and a release that come together in one batch, so every
// press is held about 100 ms.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "shared/files/cp932.h"
#include "shared/files/file_table.h"
#include "shared/lists/list_file.h"
#include "shared/screen/image.h"
#include "shared/screen/surface.h"
#include "shared/strokes/kanji_strokes.h"
#include "tests/window/stroke_drags.h"
#include "tests/window/teacher_gestures.h"
#include "tests/window/x_session.h"

namespace mojitan {
namespace {

namespace fs = std::filesystem;
using testing::Seconds;

constexpr Seconds PATIENCE(90);  // wine's first start in a fresh prefix takes seconds

fs::path layout() { return fs::path(MOJITAN_WINDOWS_BUILD) / "Mojitan"; }
fs::path curriculum() { return fs::path(MOJITAN_BINARY_DIR) / "data"; }

bool windowsBuildRequired() {
    const char* required = std::getenv("MOJITAN_REQUIRE_WINDOWS");
    return required != nullptr && std::string(required) == "1";
}

unsigned long rgbOf(int paletteColour) {
    const Rgb c = Palette::colour(paletteColour);
    return (static_cast<unsigned long>(c.r) << 16) | (static_cast<unsigned long>(c.g) << 8) | c.b;
}

KanjiStrokes strokesOf(const std::string& utf8Kanji) {
    const fs::path previous = fs::current_path();
    fs::current_path(curriculum());
    KanjiStrokes strokes;
    loadKanjiStrokes(strokes, toCp932(utf8Kanji));
    closeAllFiles();
    fs::current_path(previous);
    return strokes;
}

// Where 右 stands in the first category's kanji table: its place in the list.
int placeInFirstCategory(const std::string& utf8Kanji) {
    const fs::path previous = fs::current_path();
    fs::current_path(curriculum());
    const std::vector<std::string> list = readKanjiList(readCategoryList().front());
    fs::current_path(previous);
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == toCp932(utf8Kanji)) return static_cast<int>(i) + 1;
    return 0;
}

std::string fileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A wine prefix of the test's own in the build tree, drive Q mapped to a fresh folder, and
// this PC's settings.
class WineRoom {
public:
    WineRoom() {
        std::random_device random;
        // A prefix of each test's own: ctest runs the tests at once, and each maps drive Q.
        wineFolder_ = fs::path(MOJITAN_BINARY_DIR) /
                      ("wine-window-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        share_ = fs::temp_directory_path() / ("mojitan-wine-share-" + std::to_string(random()));
        fs::create_directories(share_);
        const std::string wineEnv = std::string(MOJITAN_SOURCE_DIR) + "/setup/windows/wine_env.sh";
        status_ = testing::runCommand({"bash", wineEnv, wineFolder_.string(), "drive", "q", share_.string()}, {},
                                      Seconds(180));
        writeSettings(PRESET_DRIVE_AND_PC);
    }
    // This PC's settings: drive Q and PC 7, or only the PC number (the drive screens shown).
    static constexpr const char* PRESET_DRIVE_AND_PC = "# This PC of the test room.\r\ndrive = Q\r\npc = 7\r\n";
    static constexpr const char* PRESET_PC_ONLY = "# This PC of the test room.\r\npc = 7\r\n";
    void writeSettings(const char* text) const {
        const fs::path settings = wineFolder_ / "prefix" / "drive_c" / "ProgramData" / "Mojitan" / "mojitan.conf";
        fs::create_directories(settings.parent_path());
        std::ofstream(settings, std::ios::binary) << text;
    }
    ~WineRoom() {
        std::error_code ignored;
        fs::remove_all(share_, ignored);
    }
    bool ready() const { return status_ == 0; }
    // What a log-off or a shutdown sends every window (WM_QUERYENDSESSION, WM_ENDSESSION).
    int endSession(const std::string& display) const {
        return testing::runCommand({MOJITAN_WINE_RUN, wineFolder_.string(), "wineboot.exe", "--end-session"},
                                   {"DISPLAY=" + display}, Seconds(60));
    }
    // Ends what wine still runs in the prefix (its server, its desktop process) while the X
    // server is still there for them to leave.
    void stopWine() const {
        const std::string wineEnv = std::string(MOJITAN_SOURCE_DIR) + "/setup/windows/wine_env.sh";
        testing::runCommand({"bash", wineEnv, wineFolder_.string(), "stop"}, {}, Seconds(30));
    }
    const fs::path& share() const { return share_; }
    // A program of the installed folder with its standard error into a file (an empty display:
    // none, so a start-up failure shows no message box to wait on).
    std::unique_ptr<testing::ChildProcess> startLogged(const std::string& program, const std::string& display,
                                                       const fs::path& stderrFile) const {
        const std::string command = "exec '" + std::string(MOJITAN_WINE_RUN) + "' '" + wineFolder_.string() + "' '" +
                                    (layout() / (program + ".exe")).string() + "' 2>'" + stderrFile.string() + "'";
        return std::make_unique<testing::ChildProcess>(std::vector<std::string>{"bash", "-c", command},
                                                       std::vector<std::string>{"DISPLAY=" + display}, false);
    }
    // Drive Q's mapping taken away (as a share whose connection is lost) and made again.
    void unmapDrive() const { fs::remove(wineFolder_ / "prefix" / "dosdevices" / "q:"); }
    void mapDrive() const { fs::create_directory_symlink(share_, wineFolder_ / "prefix" / "dosdevices" / "q:"); }
    // The screens' scale as Windows' display settings set it (96 pixels per inch is 100 %).
    bool setDpi(int dpi) const {
        for (const char* key : {"HKCU\\Control Panel\\Desktop",
                                "HKLM\\System\\CurrentControlSet\\Hardware Profiles\\Current\\Software\\Fonts"})
            if (testing::runCommand({MOJITAN_WINE_RUN, wineFolder_.string(), "reg", "add", key, "/v", "LogPixels", "/t",
                                     "REG_DWORD", "/d", std::to_string(dpi), "/f"},
                                    {}, Seconds(120)) != 0)
                return false;
        stopWine();  // the registry on disk, read again by the next program
        return true;
    }

    // A program of the installed folder under wine on the display.
    std::unique_ptr<testing::ChildProcess> start(const std::string& program, const std::string& display) const {
        return std::make_unique<testing::ChildProcess>(
            std::vector<std::string>{MOJITAN_WINE_RUN, wineFolder_.string(), (layout() / (program + ".exe")).string()},
            std::vector<std::string>{"DISPLAY=" + display}, false);
    }

private:
    fs::path wineFolder_, share_;
    int status_ = -1;
};

class WineWindows : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(layout() / "mojitan.exe")) {
            if (windowsBuildRequired()) FAIL() << "no Windows build in " << layout() << " (make windows)";
            GTEST_SKIP() << "no Windows build in " << layout() << " (make windows)";
        }
        ASSERT_TRUE(fs::exists(curriculum() / "種類.txt")) << "no curriculum in " << curriculum();
        ASSERT_TRUE(room.ready()) << "the wine prefix could not be made";
    }

    // A press held 100 ms and its release at a point of the window, then a pause for the look.
    void click(const std::string& display, unsigned long window, int x, int y) {
        xdotool(display, {"mousemove", "--window", std::to_string(window), std::to_string(x), std::to_string(y),
                          "sleep", "0.05", "mousedown", "1", "sleep", "0.1", "mouseup", "1", "sleep", "0.3"});
    }
    void xdotool(const std::string& display, const std::vector<std::string>& arguments) {
        std::vector<std::string> argv{"xdotool"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        ASSERT_EQ(testing::runCommand(argv, {"DISPLAY=" + display}, PATIENCE), 0) << "xdotool failed";
    }

    // The pupil program's window from its start to the tracing of the first category's
    // kanji at `place` in 手動検査 (drive and PC number from the settings: no choice screens).
    Window reachTracing(testing::XConnection& x, const std::string& display, int place) {
        const std::optional<Window> found = x.findWindowNamed("Mojitan　児童用", PATIENCE);
        if (!found) {
            ADD_FAILURE() << "no window of mojitan.exe";
            return 0;
        }
        const Window window = *found;
        EXPECT_EQ(x.clientSize(window), (std::pair<int, int>{800, 600}));
        struct Step {
            int x, y;            // the click, after the screen is up
            int px, py, colour;  // a pixel of the next screen
            const char* next;
        };
        if (!x.waitForPixel(window, 5, 590, rgbOf(2), PATIENCE)) {
            ADD_FAILURE() << "the opening screen's background";
            return 0;
        }
        const Step steps[] = {{300, 250, 105, 580, 10, "the mode choice (the typing skipped)"},
                              {500, 450, 102, 152, 3, "the category screen"},
                              {250, 175, 601, 131, 10, "the main screen"},
                              {615 + 25 * (place - 1), 178, 522, 52, 5, "the 読み button"},
                              {545, 65, 522, 52, 2, "the 読み button erased"}};
        for (const Step& step : steps) {
            click(display, window, step.x, step.y);
            if (::testing::Test::HasFatalFailure()) return 0;
            if (!x.waitForPixel(window, step.px, step.py, rgbOf(step.colour), Seconds(10))) {
                ADD_FAILURE() << step.next;
                return 0;
            }
        }
        return window;
    }

    WineRoom room;
};

TEST_F(WineWindows, APupilsManualTestOfMigiWithStrokeOneWrongIsRecordedOnDriveQAndMarkedInTheTeachersTable) {
    const int place = placeInFirstCategory("右");
    ASSERT_GT(place, 0) << "右 is not in the first category";
    const KanjiStrokes strokes = strokesOf("右");
    ASSERT_EQ(strokes.strokeCount, 5);

    testing::XvfbServer xvfb("1024x768x24");
    testing::XConnection x(xvfb.display());
    const std::string& display = xvfb.display();
    const auto program = room.start("mojitan", display);
    const Window window = reachTracing(x, display, place);
    ASSERT_NE(window, 0u);

    const std::string id = std::to_string(window);
    // Stroke 1 pressed 100 px below its start: wrong, and traced again.
    const StrokePoint start = strokes.points[1][1], end = strokes.endPoints[1];
    xdotool(display, testing::dragThrough(id, {{start.x, start.y + 100}, {end.x, end.y + 100}}));
    for (int s = 1; s <= strokes.strokeCount; ++s) xdotool(display, testing::dragThrough(id, testing::straightWay(strokes, s)));

    const fs::path record = room.share() / "mjtn" / "7.dat";
    for (int i = 0; i < 200 && !(fs::exists(record) && fs::file_size(record) == 5); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(fileBytes(record), std::string("\x80\x00\x00\x89\x45", 5));
    const std::string log = fileBytes(room.share() / "mjtn" / "log" / "7.csv");
    EXPECT_NE(log.find("\x89\x45"), std::string::npos) << log;
    EXPECT_NE(log.find("\r\n"), std::string::npos) << "the log's lines end in CR LF";

    x.sendDeleteWindow(window);
    EXPECT_EQ(program->waitForExit(PATIENCE), std::optional<int>(0));

    // The teacher's PC on the same share, set to drive Q as well: no drive screen, and 右's table
    // marks stroke 1 of PC 7 in yellow.
    const auto teacher = room.start("mojitan-teacher", display);
    const std::optional<Window> table = x.findWindowNamed("Mojitan　先生用", PATIENCE);
    ASSERT_TRUE(table) << "no window of mojitan-teacher.exe";
    constexpr unsigned long TEAL = 0x008080, BLUE = 0x0000FF, DARK_GREEN = 0x008000, YELLOW = 0xFFFF00,
                            LIGHT_GREY = 0xC0C0C0;
    ASSERT_TRUE(x.waitForPixel(*table, 150, 230, BLUE, PATIENCE)) << "the category screen";
    EXPECT_NE(x.pixel(*table, 5, 5), TEAL) << "the drive screen";
    click(display, *table, 250, 175);  // the first category
    ASSERT_TRUE(x.waitForPixel(*table, 390, 515, DARK_GREEN, Seconds(10))) << "the kanji screen";
    click(display, *table, 302 + 25 * ((place - 1) % 7) + 12, 105 + 25 * ((place - 1) / 7) + 12);
    ASSERT_TRUE(x.waitForPixel(*table, 600, 20, DARK_GREEN, Seconds(10))) << "the table";
    ASSERT_TRUE(x.waitForPixel(*table, 13 + 18 * 40 + 8, 300, LIGHT_GREY, Seconds(20))) << "the pass is through";
    EXPECT_EQ(x.pixel(*table, 13 + 18 * 7 + 8, 551 - 20 + 9), YELLOW) << "PC 7's stroke 1";
    EXPECT_NE(x.pixel(*table, 13 + 18 * 7 + 8, 551 - 40 + 9), YELLOW) << "PC 7's stroke 2";
    EXPECT_NE(x.pixel(*table, 13 + 18 * 6 + 8, 551 - 20 + 9), YELLOW) << "PC 6 has no result";
    x.sendDeleteWindow(*table);
    EXPECT_EQ(teacher->waitForExit(PATIENCE), std::optional<int>(0));
    room.stopWine();
}

// The window's picture as a PNG in build/snapshots, to be looked at.
void writeSnapshot(testing::XConnection& x, Window window, const std::string& name) {
    std::vector<Rgb> pixels;
    x.countPixels(window, 0, 0, 800, 600, [&pixels](unsigned long rgb) {
        pixels.push_back(Rgb{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                             static_cast<std::uint8_t>(rgb)});
        return false;
    });
    if (pixels.size() != 800u * 600u) return;
    Surface picture;
    picture.showImage(Image(800, 600, std::move(pixels)), 0, 0);
    fs::create_directories(fs::path(MOJITAN_BINARY_DIR) / "snapshots");
    picture.writePng(fs::path(MOJITAN_BINARY_DIR) / "snapshots" / (name + ".png"));
}

// Drive Q's mapping removed before the last stroke of 右 and made again while the result
// waits: the notice stands over the writing area, nothing is written meanwhile, and the
// program saves the record by itself, byte for byte, with one line in the log.
TEST_F(WineWindows, AFinishedKanjiWaitsForTheDriveMappingAndIsSavedWhenItIsBack) {
    const int place = placeInFirstCategory("右");
    const KanjiStrokes strokes = strokesOf("右");
    testing::XvfbServer xvfb("1024x768x24");
    testing::XConnection x(xvfb.display());
    const std::string& display = xvfb.display();
    const auto program = room.start("mojitan", display);
    const Window window = reachTracing(x, display, place);
    ASSERT_NE(window, 0u);
    const std::string id = std::to_string(window);
    const StrokePoint start = strokes.points[1][1], end = strokes.endPoints[1];
    xdotool(display, testing::dragThrough(id, {{start.x, start.y + 100}, {end.x, end.y + 100}}));
    for (int s = 1; s < strokes.strokeCount; ++s) xdotool(display, testing::dragThrough(id, testing::straightWay(strokes, s)));
    room.unmapDrive();
    xdotool(display, testing::dragThrough(id, testing::straightWay(strokes, strokes.strokeCount)));

    // The notice's maroon right of its code line, inside the writing area.
    constexpr int NOTICE_X = 540, NOTICE_Y = 420;
    ASSERT_TRUE(x.waitForPixel(window, NOTICE_X, NOTICE_Y, rgbOf(4), Seconds(20))) << "the notice";
    writeSnapshot(x, window, "wine-pupil-save-waiting");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const fs::path record = room.share() / "mjtn" / "7.dat";
    EXPECT_FALSE(fs::exists(record)) << "written while the drive was gone";
    room.mapDrive();
    // The next try by itself, within 5 s, finds the drive.
    for (int i = 0; i < 300 && !(fs::exists(record) && fs::file_size(record) == 5); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(fileBytes(record), std::string("\x80\x00\x00\x89\x45", 5));
    EXPECT_TRUE(x.waitForPixel(window, NOTICE_X, NOTICE_Y, rgbOf(15), Seconds(10))) << "the notice gone";
    const std::string log = fileBytes(room.share() / "mjtn" / "log" / "7.csv");
    std::size_t lines = 0;
    for (std::size_t at = log.find("\r\n"); at != std::string::npos; at = log.find("\r\n", at + 2)) ++lines;
    EXPECT_EQ(lines, 2u) << "the header and one line: " << log;
    EXPECT_NE(log.find(",7,\x89\x45,5,1,0"), std::string::npos) << log;

    x.sendDeleteWindow(window);
    EXPECT_EQ(program->waitForExit(PATIENCE), std::optional<int>(0));
    room.stopWine();
}

// A judging this PC's settings name wrongly concerns the pupils alone: the teacher's program
// starts at its category screen (drive Q taken from the same file) and notes the line in its
// log; the pupil program refuses to start, saying which line.
TEST_F(WineWindows, AJudgingSetWronglyStopsThePupilProgramAloneAndTheTeacherNotesIt) {
    room.writeSettings("drive = Q\r\npc = 7\r\njudging = nonsense\r\n");
    testing::XvfbServer xvfb("1024x768x24");
    testing::XConnection x(xvfb.display());
    const std::string& display = xvfb.display();
    const fs::path teacherLog = room.share().parent_path() / (room.share().filename().string() + "-teacher.txt");
    const auto teacher = room.startLogged("mojitan-teacher", display, teacherLog);
    const std::optional<Window> table = x.findWindowNamed("Mojitan　先生用", PATIENCE);
    ASSERT_TRUE(table) << "no window of mojitan-teacher.exe: " << fileBytes(teacherLog);
    EXPECT_TRUE(x.waitForPixel(*table, 150, 230, 0x0000FF, PATIENCE)) << "the category screen";
    x.sendDeleteWindow(*table);
    EXPECT_EQ(teacher->waitForExit(PATIENCE), std::optional<int>(0));
    const std::string noted = fileBytes(teacherLog);
    EXPECT_NE(noted.find("mojitan.conf:3: judging must be part or strict (a setting this program does not use"),
              std::string::npos)
        << noted;

    const fs::path pupilLog = room.share().parent_path() / (room.share().filename().string() + "-pupil.txt");
    const auto pupil = room.startLogged("mojitan", "", pupilLog);
    EXPECT_EQ(pupil->waitForExit(PATIENCE), std::optional<int>(1));
    const std::string refused = fileBytes(pupilLog);
    EXPECT_NE(refused.find("mojitan: "), std::string::npos) << refused;
    EXPECT_NE(refused.find("mojitan.conf:3: judging must be part or strict"), std::string::npos) << refused;
    fs::remove(teacherLog);
    fs::remove(pupilLog);
    room.stopWine();
}

// A log-off or a shutdown ends the program as closing its window does: status 0, nothing
// recorded of the kanji being traced.
TEST_F(WineWindows, ALogOffEndsThePupilProgramCleanlyWhileItTraces) {
    const int place = placeInFirstCategory("右");
    const KanjiStrokes strokes = strokesOf("右");
    testing::XvfbServer xvfb("1024x768x24");
    testing::XConnection x(xvfb.display());
    const std::string& display = xvfb.display();
    const auto program = room.start("mojitan", display);
    const Window window = reachTracing(x, display, place);
    ASSERT_NE(window, 0u);
    xdotool(display, testing::dragThrough(std::to_string(window), testing::straightWay(strokes, 1)));

    EXPECT_EQ(room.endSession(display), 0);
    EXPECT_EQ(program->waitForExit(Seconds(20)), std::optional<int>(0));
    EXPECT_FALSE(fs::exists(room.share() / "mjtn" / "7.dat")) << "an unfinished kanji was recorded";
    room.stopWine();
}

// The teacher's table answers a click after a long press and a rest, and shows only whole
// tables while the button is held (tests/window/teacher_gestures.h).
TEST_F(WineWindows, EveryClickOfTheTeacherAfterALongPressAndARestIsAnswered) {
    const int place = placeInFirstCategory("右");
    testing::XvfbServer xvfb("1024x768x24");
    testing::XConnection x(xvfb.display());
    const std::string& display = xvfb.display();
    const auto teacher = room.start("mojitan-teacher", display);
    const std::optional<Window> table = x.findWindowNamed("Mojitan　先生用", PATIENCE);
    ASSERT_TRUE(table) << "no window of mojitan-teacher.exe";
    // Drive Q from this PC's settings: the category screen first.
    ASSERT_TRUE(x.waitForPixel(*table, 150, 230, 0x0000FF, PATIENCE)) << "the category screen";
    click(display, *table, 250, 175);
    ASSERT_TRUE(x.waitForPixel(*table, 390, 515, 0x008000, Seconds(10))) << "the kanji screen";
    click(display, *table, 302 + 25 * ((place - 1) % 7) + 12, 105 + 25 * ((place - 1) / 7) + 12);
    ASSERT_TRUE(x.waitForPixel(*table, 13 + 18 * 40 + 8, 300, 0xC0C0C0, Seconds(20))) << "the table";
    const testing::TableGesture gesture{x, display, *table, room.share() / "mjtn" / "7.dat", toCp932("右"),
                                        Seconds(20)};
    gesture.run(3, 3000);
    x.sendDeleteWindow(*table);
    EXPECT_EQ(teacher->waitForExit(PATIENCE), std::optional<int>(0));
    room.stopWine();
}

// Closing the window ends either program at once at every kind of wait it has: a pause (the
// opening's typing), a pure wait on a poll (the tracing before a press, the teacher's drive
// screen and table), polls with the button held (the drag loop) and the failure notice's wait
// for a key; and a log-off at the drive screen. Each ends with status 0 (1 for the notice of a
// failure) and nothing recorded;
// how long each took after the close message is printed (docs/PERFORMANCE.md), not asserted.
TEST_F(WineWindows, ClosingTheWindowEndsEitherProgramAtEveryKindOfWait) {
    const int place = placeInFirstCategory("右");
    const KanjiStrokes strokes = strokesOf("右");
    testing::XvfbServer xvfb("1024x768x24");
    testing::XConnection x(xvfb.display());
    const std::string& display = xvfb.display();
    constexpr unsigned long TEAL = 0x008080, BLUE = 0x0000FF, DARK_GREEN = 0x008000, LIGHT_GREY = 0xC0C0C0;

    // The teacher from its start to the table of 右 on the drive clicked at driveX (Q: 250).
    auto reachTable = [&](Window window, int driveX) {
        if (!x.waitForPixel(window, 5, 5, TEAL, PATIENCE)) return false;
        click(display, window, driveX, 270);
        if (!x.waitForPixel(window, 150, 230, BLUE, Seconds(10))) return false;
        click(display, window, 250, 175);
        if (!x.waitForPixel(window, 390, 515, DARK_GREEN, Seconds(10))) return false;
        click(display, window, 302 + 25 * ((place - 1) % 7) + 12, 105 + 25 * ((place - 1) / 7) + 12);
        return true;
    };
    struct Case {
        const char* wait;
        const char* program;
        std::function<bool(Window)> reach;  // to the wait, the mouse at rest
        bool buttonHeld = false;
        int status = 0;  // a failure reported and acknowledged by the close ends with 1
        bool logOff = false;  // ended by a log-off instead of the close
    };
    const std::vector<Case> cases = {
        {"the opening's typing (pauses)", "mojitan",
         [&](Window window) { return x.waitForPixel(window, 5, 590, rgbOf(2), PATIENCE); }},
        {"the tracing before a press (a pure wait)", "mojitan", [&](Window) { return true; }},
        {"the drag with the button held still", "mojitan",
         [&](Window window) {
             const StrokePoint start = strokes.points[1][1];
             xdotool(display, {"mousemove", "--window", std::to_string(window), std::to_string(int(start.x)),
                               std::to_string(int(start.y)), "sleep", "0.05", "mousedown", "1", "sleep", "0.3"});
             return !::testing::Test::HasFatalFailure();
         },
         true},
        {"the teacher's drive screen", "mojitan-teacher",
         [&](Window window) { return x.waitForPixel(window, 5, 5, TEAL, PATIENCE); }},
        {"the teacher's table", "mojitan-teacher",
         [&](Window window) {
             return reachTable(window, 250) && x.waitForPixel(window, 600, 20, DARK_GREEN, Seconds(10)) &&
                    x.waitForPixel(window, 13 + 18 * 40 + 8, 300, LIGHT_GREY, Seconds(20));
         }},
        {"the teacher's failure notice (drive R: is not there)", "mojitan-teacher",
         [&](Window window) {
             if (!reachTable(window, 290)) return false;
             // The notice's text in white on the black of the cleared window.
             for (int i = 0; i < 200; ++i) {
                 if (x.countPixels(window, 0, 150, 800, 100, [](unsigned long c) { return c == 0xFFFFFF; }) > 0)
                     return true;
                 std::this_thread::sleep_for(std::chrono::milliseconds(50));
             }
             return false;
         },
         false, 1},
        // Last: wine's end of session may take the prefix's own processes with it.
        {"the teacher's drive screen, at a log-off", "mojitan-teacher",
         [&](Window window) { return x.waitForPixel(window, 5, 5, TEAL, PATIENCE); }, false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wait);
        // The teacher's cases wait on its drive screen or choose a drive there: this PC's
        // settings name only the PC number for them.
        room.writeSettings(c.program == std::string("mojitan") ? WineRoom::PRESET_DRIVE_AND_PC : WineRoom::PRESET_PC_ONLY);
        const auto program = room.start(c.program, display);
        Window window = 0;
        if (std::string(c.program) == "mojitan" && std::string(c.wait).find("typing") == std::string::npos) {
            window = reachTracing(x, display, place);
        } else {
            const std::optional<Window> found =
                x.findWindowNamed(c.program == std::string("mojitan") ? "Mojitan　児童用" : "Mojitan　先生用", PATIENCE);
            if (found) window = *found;
        }
        ASSERT_NE(window, 0u) << "no window";
        ASSERT_TRUE(c.reach(window)) << "the wait was not reached";
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the mouse at rest, the program idle
        const auto closed = std::chrono::steady_clock::now();
        if (c.logOff) {
            EXPECT_EQ(room.endSession(display), 0);
        } else {
            x.sendDeleteWindow(window);
        }
        const std::optional<int> status = program->waitForExit(PATIENCE);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - closed).count();
        EXPECT_EQ(status, std::optional<int>(c.status));
        // A log-off's figure includes starting wineboot, which sends it.
        std::printf("%s at %s (%s): ended after %.1f ms\n", c.logOff ? "log-off" : "close", c.wait, c.program, ms);
        if (c.buttonHeld) xdotool(display, {"mouseup", "1"});
        // Nothing recorded: the pupil never finished a kanji, the teacher's files stay empty.
        EXPECT_FALSE(fs::exists(room.share() / "mjtn" / "7.dat") && fs::file_size(room.share() / "mjtn" / "7.dat") > 0);
        std::error_code none;
        for (const auto& file : fs::directory_iterator(room.share() / "mjtn", none)) {
            if (file.path().extension() == ".dat") {
                EXPECT_EQ(fs::file_size(file.path()), 0u) << file.path();
            }
        }
    }
    room.stopWine();
}

// A second start of the pupil's program (its shortcut clicked twice) ends with 0 and opens no
// window of its own; the first goes on and answers, nothing is recorded.
TEST_F(WineWindows, ASecondPupilProgramEndsAndLeavesTheFirstRunning) {
    testing::XvfbServer xvfb("1024x768x24");
    testing::XConnection x(xvfb.display());
    const std::string& display = xvfb.display();
    const auto first = room.start("mojitan", display);
    const std::optional<Window> window = x.findWindowNamed("Mojitan　児童用", PATIENCE);
    ASSERT_TRUE(window);
    ASSERT_TRUE(x.waitForPixel(*window, 5, 590, rgbOf(2), PATIENCE)) << "the opening screen's background";
    // (Without a window manager wine leaves the stacking and the focus of its windows alone:
    // the window test of the Linux build sees the first window come to the front.)
    const auto second = room.start("mojitan", display);
    EXPECT_EQ(second->waitForExit(PATIENCE), std::optional<int>(0));
    EXPECT_FALSE(first->waitForExit(Seconds(0.5))) << "the first program ended";
    EXPECT_EQ(x.findWindowNamed("Mojitan　児童用", Seconds(1)), window) << "the first window is gone";

    // It still answers: the opening screen goes on to the mode choice.
    click(display, *window, 300, 250);
    EXPECT_TRUE(x.waitForPixel(*window, 105, 580, rgbOf(10), Seconds(10))) << "the mode choice";
    x.sendDeleteWindow(*window);
    EXPECT_EQ(first->waitForExit(PATIENCE), std::optional<int>(0));
    EXPECT_FALSE(fs::exists(room.share() / "mjtn"));
    room.stopWine();
}

// At 150 % the window has the screen's pixels: 1200 × 900, the picture scaled by the
// program (the manifest declares it DPI-aware, so Windows does not stretch it), clicks
// mapped back onto the picture.
TEST_F(WineWindows, At150PercentThePictureFillsAWindowOfTheScreensPixelsAndClicksLandOnIt) {
    ASSERT_TRUE(room.setDpi(144));
    testing::XvfbServer xvfb("1600x1200x24");
    testing::XConnection x(xvfb.display());
    const std::string& display = xvfb.display();
    const auto program = room.start("mojitan", display);
    const std::optional<Window> window = x.findWindowNamed("Mojitan　児童用", PATIENCE);
    ASSERT_TRUE(window);
    EXPECT_EQ(x.clientSize(*window), (std::pair<int, int>{1200, 900}));
    auto scaled = [](int v) { return v * 3 / 2; };
    ASSERT_TRUE(x.waitForPixel(*window, scaled(5), scaled(590), rgbOf(2), PATIENCE)) << "the opening screen";
    // Both pixels of the window that show picture pixel (5, 590): no blur between them.
    EXPECT_EQ(x.pixel(*window, scaled(5) + 1, scaled(590) + 1), rgbOf(2));
    click(display, *window, scaled(300), scaled(250));
    ASSERT_TRUE(x.waitForPixel(*window, scaled(105), scaled(580), rgbOf(10), Seconds(10))) << "the mode choice";
    click(display, *window, scaled(500), scaled(450));
    EXPECT_TRUE(x.waitForPixel(*window, scaled(102), scaled(152), rgbOf(3), Seconds(10))) << "the category screen";
    x.sendDeleteWindow(*window);
    EXPECT_EQ(program->waitForExit(PATIENCE), std::optional<int>(0));
    room.stopWine();
}

// fullscreen = on in this PC's settings, on a 1920 × 1200 screen: the window is the screen,
// the picture twice its size between bars of 160 pixels, and clicks land on it.
TEST_F(WineWindows, FullScreenFillsTheScreenAndClicksLandOnTheScaledPicture) {
    room.writeSettings("# This PC of the test room.\r\ndrive = Q\r\npc = 7\r\nfullscreen = on\r\n");
    testing::XvfbServer xvfb("1920x1200x24");
    testing::XConnection x(xvfb.display());
    const std::string& display = xvfb.display();
    const auto program = room.start("mojitan", display);
    const std::optional<Window> window = x.findWindowNamed("Mojitan　児童用", PATIENCE);
    ASSERT_TRUE(window);
    auto at = [](int drawingX, int drawingY) { return std::pair<int, int>{160 + 2 * drawingX, 2 * drawingY}; };
    const auto [bgX, bgY] = at(5, 590);
    ASSERT_TRUE(x.waitForPixel(*window, bgX, bgY, rgbOf(2), PATIENCE)) << "the opening screen";
    EXPECT_EQ(x.clientSize(*window), (std::pair<int, int>{1920, 1200}));
    EXPECT_EQ(x.pixel(*window, 80, 600), 0x000000UL) << "the bar on the left";
    EXPECT_EQ(x.pixel(*window, 1840, 600), 0x000000UL) << "the bar on the right";
    const auto [skipX, skipY] = at(300, 250);
    click(display, *window, skipX, skipY);
    const auto [boxX, boxY] = at(105, 580);
    ASSERT_TRUE(x.waitForPixel(*window, boxX, boxY, rgbOf(10), Seconds(10))) << "the mode choice";
    const auto [manualX, manualY] = at(500, 450);
    click(display, *window, manualX, manualY);
    const auto [categoryX, categoryY] = at(102, 152);
    EXPECT_TRUE(x.waitForPixel(*window, categoryX, categoryY, rgbOf(3), Seconds(10))) << "the category screen";
    x.sendDeleteWindow(*window);
    EXPECT_EQ(program->waitForExit(PATIENCE), std::optional<int>(0));
    room.stopWine();
}

} // namespace
} // namespace mojitan
