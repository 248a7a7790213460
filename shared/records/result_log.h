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
#include <cstring>
#include <cstdint>
#include <functional>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "shared/files/failure.h"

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

// The bounds of a line's numbers: 記録もれ counts the tests of one program run between two
// logged lines, which no lesson day comes near.
constexpr int MOST_UNLOGGED_BEFORE = 99'999;
// A line longer than this is not a line of the log (a whole line is well under 200 bytes).
constexpr std::size_t LOG_LINE_LIMIT = 512;
// The host name column: the name this PC gives itself, up to this many bytes of letters,
// digits, '-', '_' and '.'.
constexpr std::size_t HOST_NAME_LIMIT = 64;

// One finished test.
struct LoggedTest {
    LogDate date;
    LogTime time;
    int pc = 0;                     // 1–40
    std::string kanji;              // CP932: one double-byte character
    int strokeCount = 0;            // 1–24
    std::vector<int> wrongStrokes;  // ascending, each 1 to strokeCount
    int unloggedBefore = 0;         // earlier tests of the same run that could not be logged (0–99999)
    std::string host;               // the machine that wrote the line; empty in lines of before

    bool clean() const { return wrongStrokes.empty(); }
    // The line of the log, CR LF included; a count past MOST_UNLOGGED_BEFORE is written as that.
    std::string line() const;
    // A line of the log without its line end; nothing when it is not one (header, damage).
    static std::optional<LoggedTest> parse(std::string_view line);
    // The current local date and time, and this machine's host name.
    static LoggedTest now();
};

// A line of the log as the report counts it, without copying anything: what LoggedTest::parse
// takes, in fixed fields. Every field is checked as the format says:
// - the date a real date, the time 00:00:00–23:59:60, the PC 1–40;
// - the kanji exactly one valid double-byte CP932 character (no single byte, no NUL or
//   control byte, nothing CP932 cannot decode);
// - the stroke count 1–24, the wrong strokes ascending within it, 記録もれ 0–99999, no sign,
//   blank or leading zero in any number;
// - a seventh column, when there is one, a host name as above.
struct LogLine {
    LogDate date;
    LogTime time;
    int pc = 0;
    unsigned kanjiCode = 0;       // the character's two bytes, lead byte high
    int strokeCount = 0;
    std::uint32_t wrongStrokes = 0;  // bit s for stroke s
    int unloggedBefore = 0;
    std::string_view host;        // into the line; empty without the column
};
std::optional<LogLine> parseLogLine(std::string_view line);

// The date at the start of a line that is not a test (to count a damaged line under its day).
std::optional<LogDate> dateOfLine(std::string_view line);

// The lines of a log as its bytes come, a piece at a time: a line ends at LF, CR LF or a CR
// alone (a log saved with old Mac line ends). A line past LOG_LINE_LIMIT is handed on cut to
// that length, marked long, never held whole.
class LogLineSplitter {
public:
    struct Line {
        std::string_view text;  // without its line end
        bool tooLong = false;
        bool cutOff = false;    // the last line of the log, without its line end
    };
    // Calls onLine(const Line&) for each line ended in `bytes` (or in earlier pieces).
    template <class OnLine>
    void feed(std::string_view bytes, OnLine&& onLine);
    // The end of the log: a last line without its line end is handed on as cut off.
    template <class OnLine>
    void finish(OnLine&& onLine);

private:
    std::string pending_;
    bool tooLong_ = false, afterCr_ = false;
};

// A CSV field as a spreadsheet reads it: quoted when it holds a comma, a quote or a line
// break. CP932 trail bytes are never below 0x40, so none of them is taken for one of these.
std::string csvField(std::string_view text);

// The header line, CR LF included (CP932), with the host name column; and the header of the
// logs written before that column, which readers still take.
const std::string& resultLogHeader();
const std::string& resultLogHeaderWithoutHost();
// Whether a line (without its line end) is one of the two headers.
bool isResultLogHeader(std::string_view line);

// "<L>:\mjtn\log" and "<L>:\mjtn\log\<pc>.csv"; the drive letter and PC number are checked
// as for the record (55 before anything is touched).
std::string resultLogFolderPath(std::string_view driveLetter,
                                std::source_location step = std::source_location::current());
std::string resultLogPath(std::string_view driveLetter, std::string_view pcNumber,
                          std::source_location step = std::source_location::current());

// What stands at "<L>:\mjtn\log" when it cannot be the log folder: a file (75), a device or
// a link (75), as the failure to report; nothing when it is a folder or is not there (nor
// mjtn). 72 without the drive.
std::optional<Failure> resultLogFolderProblem(std::string_view driveLetter,
                                              std::source_location step = std::source_location::current());

// Appends the test's line to the PC's log in one write, creating the log folder and the file
// when missing (the header goes into the same write). A log whose last line was cut off by
// an earlier failure gets its line ended first, in that same write, so the cut line stays a
// line of its own. Links and anything but a regular file are refused (75). Every failure is
// reported (Failure with its code); the log is then as before (a line the disk took only in
// part is cut off again), or, where the write itself was cut short (the share went away),
// holds one cut-off line.
void appendResultLog(std::string_view driveLetter, const LoggedTest& test,
                     std::source_location step = std::source_location::current());

// The bytes of the PC's log; nothing when the log (or its folder) is not there. 72 without
// the drive, 75 for a link or anything but a regular file, 68 past LOG_READ_LIMIT.
std::optional<std::string> readResultLog(std::string_view driveLetter, std::string_view pcNumber,
                                         std::source_location step = std::source_location::current());

// The PC's log a piece at a time, each line handed to onLine as LogLineSplitter gives it, so
// that a log costs one piece of memory however large it is: as far as it reached when the log
// was opened (what is appended meanwhile is the next reading's). False when the log (or its
// folder) is not there; failures as readResultLog's, 68 before anything is handed on.
bool readResultLogLines(std::string_view driveLetter, std::string_view pcNumber,
                        const std::function<void(const LogLineSplitter::Line&)>& onLine,
                        std::source_location step = std::source_location::current());

// The tests of a log. A last line without its line end is a write that was cut off (or is
// still under way) and is left out; so is any other line that is not a test of this PC.
// Both header lines are skipped (of before and with the host name column), and blank lines.
struct ParsedLog {
    std::vector<LoggedTest> tests;
    int cutOffLines = 0;     // the last line, without its line end
    int unreadableLines = 0; // other lines that are not a test of this PC (the header aside)
};
ParsedLog parseResultLog(std::string_view bytes, int pc);

template <class OnLine>
void LogLineSplitter::feed(std::string_view bytes, OnLine&& onLine) {
    std::size_t start = 0;
    if (afterCr_ && !bytes.empty()) {
        afterCr_ = false;
        if (bytes[0] == '\n') start = 1;  // the LF of a CR LF split between two pieces
    }
    while (start < bytes.size()) {
        std::size_t end = start;
        // The next CR or LF: the LF found fast, then a CR before it.
        const char* data = bytes.data();
        const char* found = static_cast<const char*>(std::memchr(data + start, '\n', bytes.size() - start));
        const std::size_t before = (found ? static_cast<std::size_t>(found - data) : bytes.size()) - start;
        if (const void* cr = std::memchr(data + start, '\r', before)) found = static_cast<const char*>(cr);
        if (found == nullptr) {
            const std::string_view rest = bytes.substr(start);
            if (!tooLong_) {
                if (pending_.size() + rest.size() > LOG_LINE_LIMIT) {
                    pending_.append(rest.substr(0, LOG_LINE_LIMIT - pending_.size()));
                    tooLong_ = true;
                } else {
                    pending_.append(rest);
                }
            }
            return;
        }
        end = static_cast<std::size_t>(found - bytes.data());
        std::string_view piece = bytes.substr(start, end - start);
        Line line;
        if (pending_.empty() && !tooLong_) {
            if (piece.size() > LOG_LINE_LIMIT) {
                line.text = piece.substr(0, LOG_LINE_LIMIT);
                line.tooLong = true;
            } else {
                line.text = piece;
            }
            onLine(line);
        } else {
            if (!tooLong_) {
                if (pending_.size() + piece.size() > LOG_LINE_LIMIT) {
                    pending_.append(piece.substr(0, LOG_LINE_LIMIT - pending_.size()));
                    tooLong_ = true;
                } else {
                    pending_.append(piece);
                }
            }
            line.text = pending_;
            line.tooLong = tooLong_;
            onLine(line);
            pending_.clear();
            tooLong_ = false;
        }
        start = end + 1;
        if (*found == '\r') {
            if (start < bytes.size()) {
                if (bytes[start] == '\n') ++start;
            } else {
                afterCr_ = true;
            }
        }
    }
}

template <class OnLine>
void LogLineSplitter::finish(OnLine&& onLine) {
    if (!pending_.empty() || tooLong_) {
        Line line;
        line.text = pending_;
        line.tooLong = tooLong_;
        line.cutOff = true;
        onLine(line);
    }
    pending_.clear();
    tooLong_ = afterCr_ = false;
}

} // namespace mojitan
