#pragma once
// The one program state of the teacher program, alive for its whole run: the choices made on
// the selection screens, the lists read for them, and the figures of the aggregation pass.
// Tables are used from slot 1, as the screens and the printout count.

#include <array>
#include <cstdint>
#include <string>

#include "shared/strokes/kanji_strokes.h"
#include "teacher/selection_state.h"

namespace mojitan::teacher {

// PC numbers read in every pass: 1 to 40, always all of them.
constexpr int PC_COUNT = 40;
// Stroke numbers held per PC and in the totals: 1 to 25 (a record flags at most 24).
constexpr int STROKE_SLOTS = 25;

// The selection screens' choices and lists come first (SelectionState).
struct TeacherState : SelectionState {
    // The record of the PC being read: its three mask bytes and its two kanji bytes (two zero
    // bytes when the file holds no complete record).
    std::array<std::uint8_t, 3> maskBytes{};
    std::array<char, 2> kanjiField{};

    // The aggregation pass.
    Slots<int, STROKE_SLOTS> pcMistakes{};          // 1 = that stroke was traced wrongly
    bool pcHasNoResult = false;
    Slots<int, STROKE_SLOTS> strokeTotals{};        // pupils per stroke in this pass

    // The strokes of currentKanji a record's bits count for: its stroke count, read when the
    // kanji is chosen; all a record holds while it is not known (no readable stroke file).
    int countedStrokes = MAX_STROKES;
    // Per PC, the record last noted in the log for flagging strokes beyond countedStrokes
    // (its kanji and mask bytes), so that a record is noted once, not at every refresh.
    Slots<std::uint64_t, PC_COUNT> notedRecords{};

    // The stroke data of the kanji shown in the correct order or printed.
    KanjiStrokes strokes;

    // The printout: "X", "O" or empty for each stroke of the PC being printed.
    Slots<std::string, STROKE_SLOTS> markTexts;
};

} // namespace mojitan::teacher
