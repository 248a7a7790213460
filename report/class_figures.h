#pragma once
// The class's figures over a date range, read from the lesson logs of PCs 1–40 on one drive:
// per kanji how many PCs tested it, how many were clean and how many missed each stroke; the
// class's most-missed strokes; what each PC tested; the PCs without a test; and the notes of
// what the logs could not tell.
//
// A PC counts once per kanji however often it tested it in the range: it missed a stroke when
// any of those tests missed it, and it was clean when none missed a stroke.

#include <array>
#include <source_location>
#include <string>
#include <vector>

#include "shared/records/result_log.h"
#include "shared/records/result_record.h"

namespace mojitan::report {

constexpr int PC_COUNT = 40;
constexpr int MOST_MISSED_SHOWN = 5;

struct DateRange {
    LogDate from, to;  // both days included
    bool holds(const LogDate& date) const { return !(date < from) && !(to < date); }
};

struct KanjiFigures {
    std::string kanji;  // CP932
    int strokeCount = 0;
    int pcsTested = 0;
    int pcsClean = 0;
    int tests = 0;
    std::array<int, RECORDED_STROKES + 1> missedBy{};  // [s]: PCs that missed stroke s
};

struct MissedStroke {
    std::string kanji;  // CP932
    int stroke = 0;
    int pcs = 0;
};

struct PcTests {
    int pc = 0;
    std::vector<std::string> kanji;  // CP932, in the order first tested
};

// What a PC's log could not tell.
struct PcNote {
    int pc = 0;
    int unloggedTests = 0;    // tests its pupil program saved but could not log
    int cutOffLines = 0;
    int unreadableLines = 0;
    int logFailureCode = 0;     // the failure that kept the whole log from being read, or 0
    std::string logFailure;     // and what it said, for the administrator
};

struct ClassFigures {
    char driveLetter = 'A';
    DateRange range;
    int tests = 0;
    std::vector<KanjiFigures> kanji;        // in the order the class first tested them
    std::vector<MissedStroke> mostMissed;   // up to five, most PCs first
    std::vector<PcTests> testedPcs;         // ascending PC number
    std::vector<int> untestedPcs;           // ascending
    std::vector<PcNote> notes;              // ascending PC number, only PCs with something to say
};

// The figures from the tests of each PC's log (index 1–40; each PC's tests as parsed).
ClassFigures figuresOf(char driveLetter, const DateRange& range,
                       const std::array<ParsedLog, PC_COUNT + 1>& logs, std::vector<PcNote> notes = {});

// Reads the 40 logs of the drive and counts them. A drive that is not there fails (72); a log
// that cannot be read becomes a note and counts as no test.
ClassFigures readClassFigures(char driveLetter, const DateRange& range,
                              std::source_location step = std::source_location::current());

} // namespace mojitan::report
