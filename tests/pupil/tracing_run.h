#pragma once
// Tracing one kanji on its own: the writing area and the tries table drawn, the kanji loaded
// and traceKanji run on a scripted screen, as kanji 1 of the list.

#include <array>
#include <cstdio>

#include "pupil/main_screen.h"
#include "pupil/tracing.h"
#include "tests/pupil/pupil_session.h"

namespace mojitan::pupil::testing {

inline const ScriptedOptions QUICK{.stepMicros = 1, .graceMicros = 20'000'000};

// Traces the loaded kanji as the script says, on the main screen's writing area; the
// routine's run of traceKanji for kanji index 1.
struct TracingRun {
    explicit TracingRun(PupilScript& script, const std::string& utf8Kanji, PupilMode mode = PupilMode::AUTO_PRACTICE)
        : run(script, QUICK) {
        kanji = toCp932(utf8Kanji);
        this->mode = mode;
    }
    bool trace() {
        return run.runRoutine([this](Pupil& pupil) {
            pupil.trail = trail;
            pupil.state.pupilMode = mode;
            pupil.state.driveLetter = "Q";
            pupil.state.pcNumber = "1";
            pupil.state.currentKanji = kanji;
            pupil.state.currentKanjiIndex = 1;
            drawWritingArea(pupil);
            drawTriesTable(pupil);
            loadKanjiStrokes(pupil.state.strokes, kanji);
            traceKanji(pupil);
            finishedAt = pupil.screen.backend().nowMicros() / 1000.0;
            closeAllFiles();
        });
    }
    PupilRun run;
    std::string kanji;
    PupilMode mode;
    bool trail = false;  // trail = on
    double finishedAt = -1;
};

// A stroke data file of straight strokes, each from (x1, y1) to (x2, y2).
inline std::string strokeData(const std::vector<std::array<float, 4>>& strokes) {
    std::string bytes;
    char number[64];
    for (const auto& s : strokes) {
        std::snprintf(number, sizeof number, "%g,%g,%g,%g,*\r\n", s[0], s[1], s[2], s[3]);
        bytes += number;
    }
    return bytes + "z\r\n" + toCp932("例") + "\r\n" + toCp932("れい") + "\r\n";
}

} // namespace mojitan::pupil::testing
