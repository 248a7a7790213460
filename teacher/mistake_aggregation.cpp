// The aggregation pass over the records of the class share.
#include "teacher/mistake_aggregation.h"

#include <optional>

#include "shared/files/failure.h"
#include "shared/files/file_table.h"
#include "shared/records/result_record.h"

namespace mojitan::teacher {

namespace {

std::string pcNumberText(int pc) { return std::to_string(pc); }

std::optional<ResultRecord> readRecordCreatingFolder(const TeacherState& state, int pc, Step step) {
    try {
        return readResultRecord(state.driveLetter, pcNumberText(pc), step);
    } catch (const Failure& failure) {
        if (failure.code() != FailureCode::NOT_FOUND) throw;
    }
    // The share has no mjtn folder yet: make it (another PC may just have made it) and try
    // once more; anything that fails now goes to the failure handler.
    try {
        createFolder(resultFolderPath(state.driveLetter), step);
    } catch (const Failure& failure) {
        if (failure.code() != FailureCode::ALREADY_EXISTS) throw;
    }
    return readResultRecord(state.driveLetter, pcNumberText(pc), step);
}

} // namespace

std::string recordPathFor(const TeacherState& state, int pc) {
    return resultFilePath(state.driveLetter, pcNumberText(pc));
}

void readPcRecord(TeacherState& state, int pc, Step step) {
    state.maskBytes = {0, 0, 0};
    state.kanjiField = {'\0', '\0'};
    // A file shorter than a record, or one that could not be read whole, holds no result:
    // the fields stay zero.
    if (std::optional<ResultRecord> record = readRecordCreatingFolder(state, pc, step)) {
        state.maskBytes = record->masks;
        state.kanjiField = record->kanji;
    }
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
    for (int pc = 1; pc <= PC_COUNT; ++pc) {
        readPcRecord(state, pc, step);
        if (recordIsForCurrentKanji(state))
            decodePcMistakes(state);
        else
            state.pcHasNoResult = true;
        showPc(pc);
        resetPc(state);
    }
}

} // namespace mojitan::teacher
