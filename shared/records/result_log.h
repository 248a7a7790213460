#pragma once
// The lesson's history beside the 5-byte records: every finished test kept as one CSV line
// in "<L>:\mjtn\log\<pc>.csv" (CP932, CR LF), which a spreadsheet opens as it is:
//
//     日時,PC,漢字,画数,まちがえた画,記録もれ
//     2026-12-18 09:41:07,7,右,5,3,0
//     2026-12-18 09:43:30,7,雨,8,2 5,0
//
// Columns: the PC's local date and time, the PC number, the kanji as in its list file, the
// kanji's stroke count, the wrongly traced strokes separated by blanks (empty when clean), and
// how many earlier finished tests of this program run could not be logged (see
// appendResultLog). The header line is written with the first test. docs/LESSON_LOG.md has the
// whole format and how the logs are cleared at the end of a school year.
//
// The pupil program appends (appendResultLog) after its record is saved; the report reads
// (readResultLog, then parseResultLog). Nothing ever rewrites or shortens a log.

#include <compare>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

namespace mojitan {

// A log larger than this is not read: a school year of daily tests stays far below it.
constexpr std::size_t LOG_READ_LIMIT = 16 * 1024 * 1024;

// A calendar date (year, month 1–12, day 1–31) as the pupil's PC saw it.
struct LogDate {
    int year = 0, month = 0, day = 0;
    auto operator<=>(const LogDate&) const = default;

    // "2026-12-18"; parse takes exactly that form of a real date, else nothing.
    std::string text() const;
    static std::optional<LogDate> parse(std::string_view text);
    static LogDate today();  // this computer's local date
};

struct LogTime {
    int hour = 0, minute = 0, second = 0;
    auto operator<=>(const LogTime&) const = default;
};

// One finished test.
struct LoggedTest {
    LogDate date;
    LogTime time;
    int pc = 0;                     // 1–40
    std::string kanji;              // CP932, as in the kanji list
    int strokeCount = 0;            // 0–24
    std::vector<int> wrongStrokes;  // ascending, each 1 to strokeCount
    int unloggedBefore = 0;         // earlier tests of the same run that could not be logged

    bool clean() const { return wrongStrokes.empty(); }
    // The line of the log, CR LF included.
    std::string line() const;
    // A line of the log without its line end; nothing when it is not one (header, damage).
    static std::optional<LoggedTest> parse(std::string_view line);
    // The current local date and time.
    static LoggedTest now();
};

// A CSV field as a spreadsheet reads it: quoted when it holds a comma, a quote or a line
// break. CP932 trail bytes are never below 0x40, so none of them is taken for one of these.
std::string csvField(std::string_view text);

// The header line, CR LF included (CP932).
const std::string& resultLogHeader();

// "<L>:\mjtn\log" and "<L>:\mjtn\log\<pc>.csv"; the drive letter and PC number are checked
// as for the record (55 before anything is touched).
std::string resultLogFolderPath(std::string_view driveLetter,
                                std::source_location step = std::source_location::current());
std::string resultLogPath(std::string_view driveLetter, std::string_view pcNumber,
                          std::source_location step = std::source_location::current());

// Appends the test's line to the PC's log in one write, creating the log folder and the file
// when missing (the header goes into the same write). A log whose last line was cut off by
// an earlier failure gets its line ended first, in that same write, so the cut line stays a
// line of its own. Links and anything but a regular file are refused (75). Every failure is
// reported (Failure with its code); the log is then as before, or holds one cut-off line.
void appendResultLog(std::string_view driveLetter, const LoggedTest& test,
                     std::source_location step = std::source_location::current());

// The bytes of the PC's log; nothing when the log (or its folder) is not there. 72 without
// the drive, 75 for a link or anything but a regular file, 68 past LOG_READ_LIMIT.
std::optional<std::string> readResultLog(std::string_view driveLetter, std::string_view pcNumber,
                                         std::source_location step = std::source_location::current());

// The tests of a log. A last line without its line end is a write that was cut off (or is
// still under way) and is left out; so is any other line that is not a test of this PC.
struct ParsedLog {
    std::vector<LoggedTest> tests;
    int cutOffLines = 0;     // the last line, without its line end
    int unreadableLines = 0; // other lines that are not a test of this PC (the header aside)
};
ParsedLog parseResultLog(std::string_view bytes, int pc);

} // namespace mojitan
