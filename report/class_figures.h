#pragma once
// The class's figures over a date range, read from the lesson logs of PCs 1–40 on one drive:
// per kanji how many PCs tested it, how many were clean and how many missed each stroke; the
// class's most-missed strokes; what each PC tested; the PCs without a test; and the notes of
// what the logs could not tell.
//
// A PC counts once per kanji however often it tested it in the range: it missed a stroke when
// any of those tests missed it, and it was clean when none missed a stroke.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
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

// What a PC's log could not tell. Lines are noted under the range their date falls in; a
// line without a readable date is noted apart, in every range.
struct PcNote {
    int pc = 0;
    std::int64_t unloggedTests = 0;  // tests its pupil program saved but could not log
    int cutOffLines = 0;
    int unreadableLines = 0;         // damaged lines (読めない行) dated in the range
    int undatedLines = 0;            // damaged lines without a readable date
    int logFailureCode = 0;          // the failure that kept the whole log from being read, or 0
    std::string logFailure;          // and what it said, for the administrator
};

// A PC number whose lines in the range name more than one machine: two PCs set to one number.
struct SharedPcNumber {
    int pc = 0;
    std::vector<std::string> hosts;  // as the lines name them, in the order first seen
};

// A PC's log marking strokes of a kanji beyond the strokes its stroke data gives (a damaged
// or forged line): those strokes are counted nowhere.
struct StrokesBeyond {
    int pc = 0;
    std::string kanji;         // CP932
    std::uint32_t strokes = 0;  // bit s: stroke s
    int strokeCount = 0;       // the kanji's own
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
    std::vector<SharedPcNumber> sharedPcNumbers;  // ascending PC number
    std::vector<StrokesBeyond> strokesBeyond;     // ascending PC number, then as the kanji
    // mjtn\log when something else stands there (a file, a device, a link): its failure code
    // and what it said; 0 when the folder is there or simply missing.
    int logFolderFailureCode = 0;
    std::string logFolderFailure;
};

// The kanji the report counts: those of the curriculum's lists, when they can be read. A line
// of a kanji outside them is damaged; without them any valid double-byte character counts.
class KanjiSet {
public:
    KanjiSet() = default;
    explicit KanjiSet(const std::vector<std::string>& cp932Kanji);
    // The curriculum of the current folder (種類.txt and its lists), or nothing when it cannot
    // be read.
    static std::optional<KanjiSet> ofCurriculum();
    bool holds(unsigned kanjiCode) const { return kanjiCode < codes_.size() && codes_[kanjiCode]; }
    std::size_t size() const { return count_; }

private:
    std::vector<bool> codes_;
    std::size_t count_ = 0;
};

// Counts the class's tests line by line, into tables the kanji bound (kanji × 40 PCs, the
// strokes as bits): however many lines the logs hold, nothing grows with them. Each PC's log
// is counted whole or not at all (a log that fails part-way leaves no test of it).
class FiguresCounter {
public:
    FiguresCounter(const DateRange& range, std::optional<KanjiSet> curriculum);
    ~FiguresCounter();
    FiguresCounter(const FiguresCounter&) = delete;
    FiguresCounter& operator=(const FiguresCounter&) = delete;

    // A PC's log: begin, its lines (as LogLineSplitter hands them on), then end or fail.
    void beginLog(int pc);
    void line(const LogLineSplitter::Line& line);
    void endLog();
    void failLog(int code, const std::string& what);
    // A test already parsed (a ParsedLog's), for the PC of the log begun.
    void test(const LoggedTest& test);
    // A note the log's lines cannot give (the cut-off and unreadable counts of a ParsedLog).
    void addNotes(int cutOffLines, int unreadableLines);

    ClassFigures figures(char driveLetter) const;

private:
    struct Tables;
    std::unique_ptr<Tables> tables_;
};

// The figures from the tests of each PC's log (index 1–40; each PC's tests as parsed).
ClassFigures figuresOf(char driveLetter, const DateRange& range,
                       const std::array<ParsedLog, PC_COUNT + 1>& logs, std::vector<PcNote> notes = {});

// Reads the 40 logs of the drive a piece at a time and counts them (FiguresCounter), the kanji
// bound by the curriculum of the current folder when it is there. A drive that is not there
// fails (72); a log that cannot be read becomes a note and counts as no test.
ClassFigures readClassFigures(char driveLetter, const DateRange& range,
                              std::source_location step = std::source_location::current());

} // namespace mojitan::report
