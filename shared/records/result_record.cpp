#include "shared/records/result_record.h"

#include "shared/files/failure.h"
#include "shared/files/file_table.h"

namespace mojitan {

namespace {

int groupOf(int stroke) { return (stroke - 1) / 8; }
std::uint8_t bitOf(int stroke) { return static_cast<std::uint8_t>(1u << (7 - (stroke - 1) % 8)); }
bool recorded(int stroke) { return stroke >= 1 && stroke <= RECORDED_STROKES; }

constexpr int HIGHEST_PC_NUMBER = 40;

// "1" to "40": decimal digits only, no blank, sign or leading zero.
bool isPcNumber(std::string_view text) {
    if (text.empty() || text.size() > 2 || text[0] == '0') return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= HIGHEST_PC_NUMBER;
}

// The drive is named by the first character of its text, a letter A to Z.
char checkedDriveLetter(std::string_view driveLetter, std::source_location step) {
    char letter = driveLetter.empty() ? '\0' : driveLetter[0];
    if (!((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z')))
        fail(FailureCode::BAD_FILE_NAME, step, "not a drive letter A to Z");
    return letter;
}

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

std::string resultFolderPath(std::string_view driveLetter, std::source_location step) {
    return std::string(1, checkedDriveLetter(driveLetter, step)) + ":\\mjtn";
}

std::string resultFilePath(std::string_view driveLetter, std::string_view pcNumber, std::source_location step) {
    // Both checked before anything is opened: a PC number is only ever "1" to "40", so a
    // name such as "..\\x" or one cut short by a NUL can never reach the file system.
    char letter = checkedDriveLetter(driveLetter, step);
    if (!isPcNumber(pcNumber)) fail(FailureCode::BAD_FILE_NAME, step, "not a PC number 1 to 40");
    return std::string(1, letter) + ":\\mjtn\\" + std::string(pcNumber) + ".dat";
}

void writeResultRecord(std::string_view driveLetter, std::string_view pcNumber, const ResultRecord& record,
                       std::source_location step) {
    const std::string path = resultFilePath(driveLetter, pcNumber, step);
    CloseFilesOnExit closeFiles;
    try {
        createFolder(resultFolderPath(driveLetter, step), step);
    } catch (const Failure& failure) {
        if (failure.code() != FailureCode::ALREADY_EXISTS) throw;
    }
    // In place, in one write: on the class share a rename over the file fails while the
    // teacher has it open and leaves a moment without the file; an in-place write never
    // fails because of a reader, and the file is never missing (docs/RELIABILITY.md).
    openRecordFile(RESULT_FILE_NUMBER, path, RESULT_RECORD_LENGTH, step);
    writeRecord(RESULT_FILE_NUMBER, 1, record.bytes(), step);
    closeFile(RESULT_FILE_NUMBER, step);
}

namespace {

// A read that meets a save half done sees the start of one record and the rest of another.
// Such a mix lasts only while that save's write is under way, so a record is taken only when
// two reads in a row agree; a file that keeps changing gives no result for this pass, never
// a record that no save wrote.
std::optional<ResultRecord> readAgreeingRecord(const RecordFile& file, std::source_location step) {
    std::string previous;
    for (int read = 1; read <= RESULT_READS_BEFORE_GIVING_UP; ++read) {
        std::string current;
        try {
            current = file.read(1, step);
        } catch (const Failure& failure) {
            if (failure.code() == FailureCode::READ_PAST_END) return std::nullopt;
            throw;
        }
        if (read > 1 && current == previous) return ResultRecord::fromBytes(current);
        previous = std::move(current);
    }
    return std::nullopt;
}

} // namespace

std::optional<ResultRecord> readResultRecord(std::string_view driveLetter, std::string_view pcNumber,
                                             std::source_location step) {
    // A file of its own, outside the numbered files, so that the teacher's reads of a pass
    // can run side by side.
    return readAgreeingRecord(RecordFile(resultFilePath(driveLetter, pcNumber, step), RESULT_RECORD_LENGTH, step), step);
}

std::optional<ResultRecord> readResultRecord(const DriveFolder& resultFolder, std::string_view pcNumber,
                                             std::source_location step) {
    if (!isPcNumber(pcNumber)) fail(FailureCode::BAD_FILE_NAME, step, "not a PC number 1 to 40");
    const std::string name = std::string(pcNumber) + ".dat";
    return readAgreeingRecord(RecordFile(resultFolder, name, RESULT_RECORD_LENGTH, step), step);
}

} // namespace mojitan
