#pragma once
// The 5-byte result of one finished kanji on the class share: the mistake masks of strokes
// 1–8, 9–16, 17–24 (first stroke of a group in bit 7) and the kanji's last two bytes.

#include <array>
#include <cstdint>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

#include "shared/files/safe_open.h"

namespace mojitan {

constexpr int RESULT_RECORD_LENGTH = 5;
constexpr int RESULT_FILE_NUMBER = 2;
constexpr int RECORDED_STROKES = 24;
// Reads of one file before the reader gives up on two in a row agreeing (see readResultRecord).
constexpr int RESULT_READS_BEFORE_GIVING_UP = 6;

struct ResultRecord {
    std::array<std::uint8_t, 3> masks{};
    std::array<char, 2> kanji{' ', ' '};

    // flags[s] is 1 when stroke s (1–24) was traced wrongly at least once; index 0 and
    // entries past 24 are not used.
    template <typename Flags>
    static ResultRecord encode(const Flags& flags, std::string_view kanjiText) {
        ResultRecord record;
        for (int s = 1; s <= RECORDED_STROKES && s < static_cast<int>(std::size(flags)); ++s)
            if (flags[s] != 0) record.setMistaken(s);
        record.setKanji(kanjiText);
        return record;
    }

    void setMistaken(int stroke);
    bool mistaken(int stroke) const;
    // A one-byte text is followed by a blank; of a longer one the last two bytes are kept.
    void setKanji(std::string_view kanjiText);
    bool isFor(std::string_view kanjiText) const;

    std::string bytes() const;
    static ResultRecord fromBytes(std::string_view fiveBytes);
};

// "<L>:\mjtn" and "<L>:\mjtn\<pc>.dat" (CP932). The drive is the first character of
// driveLetter, a letter A–Z; the PC number is "1" to "40" (decimal, no blank, sign or leading
// zero). Anything else fails with 55 before any file is touched.
std::string resultFolderPath(std::string_view driveLetter,
                             std::source_location step = std::source_location::current());
std::string resultFilePath(std::string_view driveLetter, std::string_view pcNumber,
                           std::source_location step = std::source_location::current());

// The writer: creates the folder (an existing one is fine), opens the PC's file (created if
// missing, never truncated), writes record 1 in place in one write, closes the file (a failed
// close is a failed save too), closes all files. Every failure is reported (Failure with its
// code); a failed save leaves the previous record.
void writeResultRecord(std::string_view driveLetter, std::string_view pcNumber, const ResultRecord& record,
                       std::source_location step = std::source_location::current());

// The reader: opens the PC's file the same way (so a missing one is created empty; 63 when
// the folder is missing) and reads record 1. A file shorter than one record holds no result.
// A record is returned only when two reads in a row agree, so a read that met a save half
// done is never taken for a result; when the file keeps changing through
// RESULT_READS_BEFORE_GIVING_UP reads there is no result for this pass. Uses none of the
// numbered files, so reads of several PCs may run at once on threads of their own.
std::optional<ResultRecord> readResultRecord(std::string_view driveLetter, std::string_view pcNumber,
                                             std::source_location step = std::source_location::current());

// The same from the result folder held open (DriveFolder of resultFolderPath): the teacher's
// pass opens it once for its 40 reads instead of walking to it for every file.
std::optional<ResultRecord> readResultRecord(const DriveFolder& resultFolder, std::string_view pcNumber,
                                             std::source_location step = std::source_location::current());

} // namespace mojitan
