// The aggregation pass over the records of the class share.
#include "teacher/mistake_aggregation.h"

#include <optional>

#include "shared/files/failure.h"
#include "shared/files/file_table.h"
#include "shared/records/result_record.h"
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

} // namespace

void readPcRecord(TeacherState& state, int pc, Step step) {
    takeRecord(state, readRecordCreatingFolder(state.driveLetter, pc, step));
    closeAllFiles();
}

bool recordIsForCurrentKanji(const TeacherState& state) {
    return std::string(state.kanjiField.data(), state.kanjiField.size()) == state.currentKanji;
}

void decodePcMistakes(TeacherState& state) {
    for (int g = 0; g < 3; ++g) {
        const unsigned byte = state.maskBytes[static_cast<std::size_t>(g)];
        for (int i = 7; i >= 0; --i)
            if (byte & (1u << i)) state.pcMistakes[static_cast<std::size_t>(8 * g + 8 - i)] = 1;
    }
    for (int s = 1; s <= STROKE_SLOTS; ++s)
        state.strokeTotals[static_cast<std::size_t>(s)] += state.pcMistakes[static_cast<std::size_t>(s)];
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
            decodePcMistakes(state);
        else
            state.pcHasNoResult = true;
        showPc(pc);
        resetPc(state);
    }
}

} // namespace mojitan::teacher
