#pragma once
// The pupil program's one program state: the tables and variables the whole run works on,
// and the program context (the screen and that state) every routine of the program takes.
// Tables are used from index 1, as their entries are numbered on screen and in the files.

#include <array>
#include <optional>
#include <string>

#include "pupil/judging.h"
#include "shared/screen/image.h"
#include "shared/screen/screen.h"
#include "shared/strokes/kanji_strokes.h"

namespace mojitan::pupil {

enum class PupilMode { AUTO_PRACTICE = 0, MANUAL_TEST = 1 };

constexpr int CATEGORY_SLOTS = 30;
constexpr int KANJI_SLOTS = 200;
constexpr int REPEAT_FLAG_SLOTS = 120;
constexpr int STROKE_FLAG_SLOTS = 25;
// The typed texts wait this many ticks, plus one, per character until a press skips them.
constexpr int OPENING_ANIMATION_DELAY = 8;

// The pupil's line while the pointer is down (pupil/trail.h): the writing area as it was at
// the press, and where the line has got to.
struct TrailState {
    Image kept;
    bool drawn = false;
    float lastX = 0, lastY = 0;
};

struct ProgramState {
    PupilMode pupilMode = PupilMode::AUTO_PRACTICE;
    int animationDelay = 0;
    std::string driveLetter;  // "A"–"Z", chosen on the drive screen (CP932 = ASCII)
    std::string pcNumber;     // "1"–"40"
    std::array<std::string, CATEGORY_SLOTS + 1> categoryNames{};
    int categoryCount = 0;    // names read by the last category screen
    std::string categoryName;
    std::array<std::string, KANJI_SLOTS + 1> kanjiList{};
    int kanjiCount = 0;
    std::string currentKanji;
    int currentKanjiIndex = 0;
    std::array<int, REPEAT_FLAG_SLOTS + 1> repeatFlags{};
    std::array<int, STROKE_FLAG_SLOTS + 1> strokeMistakeFlags{};

    // The loaded model kanji and the tracing state.
    KanjiStrokes strokes;
    int attemptCount = 0;
    int directionCode = 0;
    float px = 0, py = 0;  // the pointer position last read by the tracing
    float x0 = 0, y0 = 0;  // the current stroke's start point
    DragCourse dragCourse;  // the way of the current drag along the stroke, from its press
    TrailState trail;
};

// Everything a routine of the program works on: the window and the program state. The two
// pictures of the setup screens are loaded once at start-up and kept for the whole run, and
// so are the judging rule and the trail this PC is set to (main takes them from the system
// settings).
struct Pupil {
    explicit Pupil(Screen& s) : screen(s) {}
    Screen& screen;
    ProgramState state;
    Judging judging = Judging::Part;
    bool trail = false;  // the pupil's line stays on screen while the pointer is down
    Image pcPicture;     // pa1.bmp
    Image drivePicture;  // pa2.bmp
    // This PC's drive letter and number when the administrator preset both (the system
    // settings): ManualTest then uses them without its two choice screens.
    std::optional<char> presetDriveLetter;
    std::optional<int> presetPcNumber;
    // Finished tests whose log line could not be written since the last one that was; kept
    // across restarts, so the next line that gets through tells the report.
    int unloggedTests = 0;
};

} // namespace mojitan::pupil
