#include "shared/records/result_record.h"

#include "shared/files/failure.h"
#include "shared/files/file_table.h"

namespace mojitan {

namespace {

int groupOf(int stroke) { return (stroke - 1) / 8; }
std::uint8_t bitOf(int stroke) { return static_cast<std::uint8_t>(1u << (7 - (stroke - 1) % 8)); }
bool recorded(int stroke) { return stroke >= 1 && stroke <= RECORDED_STROKES; }

struct CloseFilesOnExit {
    ~CloseFilesOnExit() { closeAllFiles(); }
};

} // namespace

void ResultRecord::setMistaken(int stroke) {
    if (recorded(stroke)) masks[static_cast<size_t>(groupOf(stroke))] |= bitOf(stroke);
}

bool ResultRecord::mistaken(int stroke) const {
    return recorded(stroke) && (masks[static_cast<size_t>(groupOf(stroke))] & bitOf(stroke)) != 0;
}

void ResultRecord::setKanji(std::string_view kanjiText) {
    if (kanjiText.empty()) {
        kanji = {' ', ' '};
    } else if (kanjiText.size() == 1) {
        kanji = {kanjiText[0], ' '};
    } else {
        kanji = {kanjiText[kanjiText.size() - 2], kanjiText[kanjiText.size() - 1]};
    }
}

bool ResultRecord::isFor(std::string_view kanjiText) const {
    ResultRecord other;
    other.setKanji(kanjiText);
    return other.kanji == kanji;
}

std::string ResultRecord::bytes() const {
    std::string out;
    for (std::uint8_t mask : masks) out += static_cast<char>(mask);
    out += kanji[0];
    out += kanji[1];
    return out;
}

ResultRecord ResultRecord::fromBytes(std::string_view fiveBytes) {
    ResultRecord record;
    for (size_t g = 0; g < 3 && g < fiveBytes.size(); ++g) record.masks[g] = static_cast<std::uint8_t>(fiveBytes[g]);
    if (fiveBytes.size() >= 5) record.kanji = {fiveBytes[3], fiveBytes[4]};
    return record;
}

std::string resultFolderPath(std::string_view driveLetter) {
    return std::string(driveLetter.substr(0, 1)) + ":\\mjtn";
}

std::string resultFilePath(std::string_view driveLetter, std::string_view pcNumber) {
    return std::string(driveLetter) + ":\\mjtn\\" + std::string(pcNumber) + ".dat";
}

void writeResultRecord(std::string_view driveLetter, std::string_view pcNumber, const ResultRecord& record,
                       std::source_location step) {
    CloseFilesOnExit closeFiles;
    try {
        createFolder(resultFolderPath(driveLetter), step);
    } catch (const Failure& failure) {
        if (failure.code() != FailureCode::ALREADY_EXISTS) throw;
    }
    openRecordFile(RESULT_FILE_NUMBER, resultFilePath(driveLetter, pcNumber), RESULT_RECORD_LENGTH, step);
    writeRecord(RESULT_FILE_NUMBER, 1, record.bytes(), step);
}

std::optional<ResultRecord> readResultRecord(std::string_view driveLetter, std::string_view pcNumber,
                                             std::source_location step) {
    CloseFilesOnExit closeFiles;
    openRecordFile(RESULT_FILE_NUMBER, resultFilePath(driveLetter, pcNumber), RESULT_RECORD_LENGTH, step);
    try {
        return ResultRecord::fromBytes(readRecord(RESULT_FILE_NUMBER, 1, step));
    } catch (const Failure& failure) {
        if (failure.code() == FailureCode::READ_PAST_END) return std::nullopt;
        throw;
    }
}

} // namespace mojitan
