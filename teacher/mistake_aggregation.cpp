// The aggregation pass over the records of the class share.
#include "teacher/mistake_aggregation.h"

#include <cstdio>
#include <optional>
#include <stdexcept>

#include "shared/files/cp932.h"
#include "shared/files/failure.h"
#include "shared/files/file_table.h"
#include "shared/records/result_record.h"
#include "shared/strokes/kanji_strokes.h"
#include "teacher/concurrent_reads.h"

namespace mojitan::teacher {

std::string recordPathFor(const TeacherState& state, int pc) {
    return resultFilePath(state.driveLetter, std::to_string(pc));
}

namespace {

void takeRecord(TeacherState& state, const std::optional<ResultRecord>& record) {
    // A file shorter than a record, or one that could not be read whole, holds no result:
    // the fields stay zero.
    state.maskBytes = {0, 0, 0};
    state.kanjiField = {'\0', '\0'};
    if (record) {
        state.maskBytes = record->masks;
        state.kanjiField = record->kanji;
    }
}

// A record of the current kanji flagging strokes it does not have (a damaged or forged
// file): said once per PC and record, for whoever looks after the share.
void noteStrokesBeyond(TeacherState& state, int pc, std::uint32_t beyond) {
    if (beyond == 0) return;
    const std::uint64_t record = std::uint64_t{state.maskBytes[0]} << 32 | std::uint64_t{state.maskBytes[1]} << 24 |
                                 std::uint64_t{state.maskBytes[2]} << 16 |
                                 std::uint64_t{static_cast<unsigned char>(state.kanjiField[0])} << 8 |
                                 static_cast<unsigned char>(state.kanjiField[1]);
    std::uint64_t& noted = state.notedRecords[static_cast<std::size_t>(pc)];
    if (noted == record) return;
    noted = record;
    std::string strokes;
    for (int s = 1; s <= MAX_STROKES; ++s)
        if ((beyond >> s) & 1u) strokes += (strokes.empty() ? "" : " ") + std::to_string(s);
    const auto utf8 = [](const std::string& cp932) {
        try {
            return cp932ToUtf8(cp932);
        } catch (const std::invalid_argument&) {
            return std::string("?");
        }
    };
    std::fprintf(stderr,
                 "mojitan-teacher: the record of PC %d (%s) flags strokes %s, beyond the %d strokes of %s: "
                 "they are not counted\n",
                 pc, utf8(recordPathFor(state, pc)).c_str(), strokes.c_str(), state.countedStrokes,
                 utf8(state.currentKanji).c_str());
}

} // namespace

void readPcRecord(TeacherState& state, int pc, Step step) {
    takeRecord(state, readRecordCreatingFolder(state.driveLetter, pc, step));
    closeAllFiles();
}

bool recordIsForCurrentKanji(const TeacherState& state) {
    return std::string(state.kanjiField.data(), state.kanjiField.size()) == state.currentKanji;
}

std::uint32_t decodePcMistakes(TeacherState& state) {
    std::uint32_t beyond = 0;
    for (int g = 0; g < 3; ++g) {
        const unsigned byte = state.maskBytes[static_cast<std::size_t>(g)];
        for (int i = 7; i >= 0; --i) {
            if (!(byte & (1u << i))) continue;
            const int s = 8 * g + 8 - i;
            if (s <= state.countedStrokes)
                state.pcMistakes[static_cast<std::size_t>(s)] = 1;
            else
                beyond |= std::uint32_t{1} << s;
        }
    }
    for (int s = 1; s <= STROKE_SLOTS; ++s)
        state.strokeTotals[static_cast<std::size_t>(s)] += state.pcMistakes[static_cast<std::size_t>(s)];
    return beyond;
}

void countStrokesOfCurrentKanji(TeacherState& state) {
    state.countedStrokes = MAX_STROKES;
    try {
        KanjiStrokes strokes;
        loadKanjiStrokes(strokes, state.currentKanji);
        if (strokes.strokeCount >= 1) state.countedStrokes = strokes.strokeCount;
    } catch (const Failure&) {
        // Counted as a record holds them; the correct order view says what is wrong.
    }
    closeAllFiles();
}

void resetPc(TeacherState& state) {
    state.pcHasNoResult = false;
    state.pcMistakes.fill(0);
}

void resetTotals(TeacherState& state) { state.strokeTotals.fill(0); }

void runPass(TeacherState& state, const std::function<void(int pc)>& showPc, Step step) {
    // What each PC's read does at its end, done once here: a file left open before the pass
    // (the printout's stroke file) is closed. The reads themselves use no numbered file.
    closeAllFiles();
    ConcurrentReads reads(state.driveLetter, PC_COUNT, step);
    for (int pc = 1; pc <= PC_COUNT; ++pc) {
        takeRecord(state, reads.resultOf(pc));
        if (recordIsForCurrentKanji(state))
            noteStrokesBeyond(state, pc, decodePcMistakes(state));
        else
            state.pcHasNoResult = true;
        showPc(pc);
        resetPc(state);
    }
}

} // namespace mojitan::teacher
