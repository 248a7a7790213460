// Counting the class's tests.
#include "report/class_figures.h"

#include <algorithm>
#include <limits>
#include <tuple>

#include "shared/files/failure.h"
#include "shared/files/paths.h"
#include "shared/files/safe_open.h"
#include "shared/files/file_table.h"
#include "shared/lists/list_file.h"
#include "shared/strokes/kanji_strokes.h"

namespace mojitan::report {

namespace {

// Two bytes make codes 0 to 0xFFFF, so this is both the size of the tables indexed by code and the
// value that stands for "no code".
constexpr std::size_t KANJI_CODES = 0x10000;
constexpr std::size_t MOST_HOSTS_KEPT = PC_COUNT;  // more names than PCs cannot be told apart anyway

// When a test was taken, as one number that orders like (date, time, PC).
std::int64_t stampOf(const LogDate& date, const LogTime& time, int pc) {
    // Each factor is larger than the field it makes room for, so a later field can't spill into an
    // earlier one. The PC has 64 places below the second: second 5 on PC 40 gives 5 * 64 + 40 =
    // 360, still less than 385 for second 6 on PC 1.
    const std::int64_t day = (static_cast<std::int64_t>(date.year) * 13 + date.month) * 32 + date.day;
    return ((day * 24 + time.hour) * 60 + time.minute) * 61 * 64 + time.second * 64 + pc;
}

unsigned codeOf(std::string_view kanji) {
    if (kanji.size() != 2) return KANJI_CODES;  // no code: never counted
    // The bytes pass through unsigned char because a plain char may be signed, and a lead byte
    // such as 0x88 would then spread ones over the upper bits. 0x88 and 0xEA give 0x88EA.
    return (static_cast<unsigned>(static_cast<unsigned char>(kanji[0])) << 8) | static_cast<unsigned char>(kanji[1]);
}

// The stroke count of the kanji's stroke data in the curriculum folder; 0 when it cannot be
// read (the logged counts stand then).
int curriculumStrokeCount(std::string_view cp932Kanji) {
    // Stays 0 when the loader throws a Failure, which the caller takes as "not known".
    int count = 0;
    try {
        KanjiStrokes strokes;
        loadKanjiStrokes(strokes, cp932Kanji);
        count = strokes.strokeCount;
    } catch (const Failure&) {
    }
    closeAllFiles();  // the loader leaves the file open for the example word
    return count;
}

// Bits 1 … n.
std::uint32_t strokesUpTo(int n) { return ((std::uint32_t{1} << (n + 1)) - 1) & ~std::uint32_t{1}; }

} // namespace

// Entries that are not exactly two bytes long are passed over, and a kanji listed in several
// categories raises the count once.
KanjiSet::KanjiSet(const std::vector<std::string>& cp932Kanji) : codes_(KANJI_CODES, false) {
    for (const std::string& kanji : cp932Kanji) {
        const unsigned code = codeOf(kanji);
        if (code < KANJI_CODES && !codes_[code]) {
            codes_[code] = true;
            ++count_;
        }
    }
}

// Nothing as a result means "no filter": the counter then accepts every kanji that has a code.
std::optional<KanjiSet> KanjiSet::ofCurriculum() {
    try {
        std::vector<std::string> kanji;
        for (const std::string& category : readCategoryList()) {
            const std::vector<std::string> list = readKanjiList(category);
            kanji.insert(kanji.end(), list.begin(), list.end());
        }
        // An empty set would not do here, because it would turn every line of every log into an
        // unreadable one.
        if (kanji.empty()) return std::nullopt;
        return KanjiSet(kanji);
    } catch (const Failure&) {
        // One list that fails gives up the whole set. A set with a category missing would report
        // that category's tests as damaged lines.
        return std::nullopt;
    }
}

// One PC's counts of one kanji.
struct PcKanji {
    // Starts at the largest value so that the first test counted replaces it through std::min.
    std::int64_t first = std::numeric_limits<std::int64_t>::max();  // its first test's stamp
    int tests = 0;
    int strokeCount = 0;
    std::uint32_t missed = 0;  // bit s: stroke s missed in any test
};

// Slots are numbered for the whole class, so the same index means the same kanji on every PC. The
// vector may be shorter than the number of slots, or hold entries with no tests where only other
// PCs met the kanji.
struct PcTables {
    std::vector<PcKanji> kanji;  // by slot
    PcNote note;
    std::vector<std::string> hosts;
};

// Counts gather in `current` and reach `pcs` only when their log ends, so a log that breaks off
// halfway leaves no partial figures. slotOf leads from code to slot (-1 for none) and codeOfSlot
// leads back.
struct FiguresCounter::Tables {
    DateRange range;
    std::optional<KanjiSet> curriculum;
    std::vector<std::int32_t> slotOf = std::vector<std::int32_t>(KANJI_CODES, -1);
    std::vector<unsigned> codeOfSlot;
    std::array<PcTables, PC_COUNT + 1> pcs{};
    int pc = 0;            // the log being counted
    PcTables current;      // its counts until it ends whole
    bool firstLine = true;

    // Gives a code the next free slot when it is first met. The code must be below KANJI_CODES,
    // which callers make sure of. A slot stays even if its log fails later; figures() leaves out
    // slots without tests.
    std::size_t slotFor(unsigned code) {
        std::int32_t& slot = slotOf[code];
        if (slot < 0) {
            slot = static_cast<std::int32_t>(codeOfSlot.size());
            codeOfSlot.push_back(code);
        }
        return static_cast<std::size_t>(slot);
    }

    // A damaged line, noted under its date.
    void damaged(std::string_view text, bool cutOff) {
        // Only a line whose date can be read can be outside the range. One without a date is
        // counted whatever the range is, since it might belong to it.
        const std::optional<LogDate> date = dateOfLine(text);
        if (date && !range.holds(*date)) return;
        if (cutOff) {
            ++current.note.cutOffLines;
        } else if (date) {
            ++current.note.unreadableLines;
        } else {
            ++current.note.undatedLines;
        }
    }

    // Expects a line already checked for its PC and kanji; only the date range is tested here, so
    // a line outside it adds neither tests nor unlogged tests nor a host name.
    void count(const LogLine& line) {
        if (!range.holds(line.date)) return;
        PcTables& tables = current;
        const std::size_t slot = slotFor(line.kanjiCode);
        // Grows to all slots known so far, not just to this one; the added entries have 0 tests.
        // The reference below is taken after this, as resizing may move the entries.
        if (tables.kanji.size() <= slot) tables.kanji.resize(codeOfSlot.size());
        PcKanji& kanji = tables.kanji[slot];
        // The minimum, not the first line read, so the lines need not be in order of time.
        kanji.first = std::min(kanji.first, stampOf(line.date, line.time, line.pc));
        ++kanji.tests;
        kanji.strokeCount = std::max(kanji.strokeCount, line.strokeCount);
        // Bits are merged, so a stroke missed in three tests still counts once for this PC.
        kanji.missed |= line.wrongStrokes;
        tables.note.unloggedTests += line.unloggedBefore;
        if (!line.host.empty() && tables.hosts.size() < MOST_HOSTS_KEPT &&
            std::find(tables.hosts.begin(), tables.hosts.end(), line.host) == tables.hosts.end())
            tables.hosts.emplace_back(line.host);
    }
};

FiguresCounter::FiguresCounter(const DateRange& range, std::optional<KanjiSet> curriculum)
    : tables_(std::make_unique<Tables>()) {
    tables_->range = range;
    tables_->curriculum = std::move(curriculum);
}

// Defined here because destroying the unique_ptr needs the complete Tables type.
FiguresCounter::~FiguresCounter() = default;

// Has to come before the lines or tests of a log: it drops whatever was gathered and sets the PC
// that each line is checked against.
void FiguresCounter::beginLog(int pc) {
    tables_->pc = pc;
    tables_->current = PcTables{};
    tables_->current.note.pc = pc;
    tables_->firstLine = true;
}

// The order of the tests matters. The first-line flag is used up before anything else, so a header
// is accepted only as the very first line, and a header that was cut off counts as a cut-off line.
void FiguresCounter::line(const LogLineSplitter::Line& line) {
    Tables& t = *tables_;
    const bool first = t.firstLine;
    t.firstLine = false;
    if (line.tooLong) return t.damaged(line.text, false);
    if (line.text.empty()) return;
    if (line.cutOff) return t.damaged(line.text, true);
    if (first && isResultLogHeader(line.text)) return;
    // A line that parses but carries another PC's number, or a kanji outside the curriculum, is
    // noted as damaged and not counted.
    const std::optional<LogLine> parsed = parseLogLine(line.text);
    if (!parsed || parsed->pc != t.pc || (t.curriculum && !t.curriculum->holds(parsed->kanjiCode)))
        return t.damaged(line.text, false);
    t.count(*parsed);
}

// The counterpart of line() for tests that are already parsed, with the same checks on PC and
// kanji.
void FiguresCounter::test(const LoggedTest& test) {
    Tables& t = *tables_;
    LogLine line;
    line.date = test.date;
    line.time = test.time;
    line.pc = test.pc;
    line.kanjiCode = codeOf(test.kanji);
    line.strokeCount = test.strokeCount;
    // Stroke numbers outside 1 to RECORDED_STROKES are dropped before the shift. Strokes 2 and 5
    // give binary 100100, which is 36.
    for (int s : test.wrongStrokes)
        if (s >= 1 && s <= RECORDED_STROKES) line.wrongStrokes |= std::uint32_t{1} << s;
    line.unloggedBefore = std::clamp(test.unloggedBefore, 0, MOST_UNLOGGED_BEFORE);
    line.host = test.host;
    // The code is checked first because both the curriculum set and slotFor() use it as an index.
    if (line.kanjiCode >= KANJI_CODES || test.pc != t.pc || (t.curriculum && !t.curriculum->holds(line.kanjiCode))) {
        if (t.range.holds(test.date)) ++t.current.note.unreadableLines;
        return;
    }
    t.count(line);
}

// Adds to the log in progress, so it belongs between beginLog() and endLog(); failLog() discards
// these numbers too.
void FiguresCounter::addNotes(int cutOffLines, int unreadableLines) {
    tables_->current.note.cutOffLines += cutOffLines;
    tables_->current.note.unreadableLines += unreadableLines;
}

void FiguresCounter::endLog() {
    Tables& t = *tables_;
    t.pcs[static_cast<std::size_t>(t.pc)] = std::move(t.current);
    // A moved-from table has no dependable content, so a fresh one takes its place.
    t.current = PcTables{};
}

// Replaces endLog() for a log that could not be read whole. What was counted from it is thrown
// away, so the PC appears among the untested ones, with the failure in its note.
void FiguresCounter::failLog(int code, const std::string& what) {
    Tables& t = *tables_;
    PcTables failed;
    failed.note.pc = t.pc;
    failed.note.logFailureCode = code;
    failed.note.logFailure = what;
    t.pcs[static_cast<std::size_t>(t.pc)] = std::move(failed);
    t.current = PcTables{};
}

// Works in two passes over the PCs: the first adds up each kanji over the class, the second lists
// each PC's own kanji and notes. It changes no counts but reads stroke data files on the way.
ClassFigures FiguresCounter::figures(char driveLetter) const {
    const Tables& t = *tables_;
    ClassFigures figures;
    figures.driveLetter = driveLetter;
    figures.range = t.range;

    // The kanji in the order the class first tested them.
    const std::size_t slots = t.codeOfSlot.size();
    std::vector<std::int64_t> first(slots, std::numeric_limits<std::int64_t>::max());
    std::vector<KanjiFigures> bySlot(slots);
    std::int64_t tests = 0;
    const auto kanjiOf = [&](std::size_t slot) {
        return std::string{static_cast<char>(t.codeOfSlot[slot] >> 8), static_cast<char>(t.codeOfSlot[slot] & 0xFF)};
    };
    // A line counts only the strokes the kanji has: its stroke data's count, where it can be
    // read, bounds what the logs say.
    std::vector<int> strokesOfKanji(slots, -1);  // -1: not looked up yet; 0: not known
    for (int pc = 1; pc <= PC_COUNT; ++pc) {
        const PcTables& tables = t.pcs[static_cast<std::size_t>(pc)];
        for (std::size_t slot = 0; slot < tables.kanji.size(); ++slot) {
            const PcKanji& counts = tables.kanji[slot];
            if (counts.tests == 0) continue;
            // Looked up once per tested kanji; a 0 is remembered as well, so a file that can't be
            // read is not tried again for the next PC.
            if (strokesOfKanji[slot] < 0) strokesOfKanji[slot] = curriculumStrokeCount(kanjiOf(slot));
            int strokeCount = counts.strokeCount;
            std::uint32_t missed = counts.missed;
            // With 3 strokes the mask is binary 1110. If a PC's log names strokes 2 and 5
            // (100100), stroke 5 goes to strokesBeyond and only stroke 2 remains. Where the count
            // is not known, the logged values stand.
            if (const int own = std::min(strokesOfKanji[slot], RECORDED_STROKES); own > 0) {
                if (const std::uint32_t beyond = missed & ~strokesUpTo(own); beyond != 0)
                    figures.strokesBeyond.push_back({pc, kanjiOf(slot), beyond, own});
                missed &= strokesUpTo(own);
                strokeCount = std::min(strokeCount, own);
            }
            KanjiFigures& kanji = bySlot[slot];
            first[slot] = std::min(first[slot], counts.first);
            kanji.strokeCount = std::max(kanji.strokeCount, strokeCount);
            kanji.tests += counts.tests;
            tests += counts.tests;
            // A PC has one entry per kanji, so pcsTested, pcsClean and missedBy count PCs, while
            // tests counts every try. A PC whose only misses lay beyond the kanji's strokes is
            // clean here.
            ++kanji.pcsTested;
            if (missed == 0) ++kanji.pcsClean;
            for (int s = 1; s <= RECORDED_STROKES; ++s)
                if ((missed >> s) & 1u) ++kanji.missedBy[static_cast<std::size_t>(s)];
        }
    }
    // Lines are bounded by the logs' size (40 × 16 MB of lines of 30 bytes and more), far
    // below what an int holds; kept so all the same.
    figures.tests = static_cast<int>(std::min<std::int64_t>(tests, std::numeric_limits<int>::max()));
    std::vector<std::size_t> order;
    for (std::size_t slot = 0; slot < slots; ++slot)
        if (bySlot[slot].tests > 0) order.push_back(slot);
    // The stamp includes the PC, so kanji first tested in the same second on different PCs still
    // have a fixed order.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return first[a] < first[b]; });
    for (std::size_t slot : order) {
        KanjiFigures kanji = bySlot[slot];
        kanji.kanji = {static_cast<char>(t.codeOfSlot[slot] >> 8), static_cast<char>(t.codeOfSlot[slot] & 0xFF)};
        figures.kanji.push_back(std::move(kanji));
    }

    for (const KanjiFigures& kanji : figures.kanji)
        for (int s = 1; s <= kanji.strokeCount; ++s)
            if (kanji.missedBy[static_cast<std::size_t>(s)] > 0)
                figures.mostMissed.push_back({kanji.kanji, s, kanji.missedBy[static_cast<std::size_t>(s)]});
    // Most PCs first; among equals the kanji tested first, then the earlier stroke.
    std::stable_sort(figures.mostMissed.begin(), figures.mostMissed.end(),
                     [](const MissedStroke& a, const MissedStroke& b) { return a.pcs > b.pcs; });
    // Cut only after sorting, so the strokes missed on the most PCs are the ones kept.
    if (figures.mostMissed.size() > MOST_MISSED_SHOWN) figures.mostMissed.resize(MOST_MISSED_SHOWN);

    for (int pc = 1; pc <= PC_COUNT; ++pc) {
        const PcTables& tables = t.pcs[static_cast<std::size_t>(pc)];
        std::vector<std::pair<std::int64_t, std::size_t>> tested;
        for (std::size_t slot = 0; slot < tables.kanji.size(); ++slot)
            if (tables.kanji[slot].tests > 0) tested.emplace_back(tables.kanji[slot].first, slot);
        if (tested.empty()) {
            figures.untestedPcs.push_back(pc);
        } else {
            // Pairs sort by stamp and then by slot, which settles tests of one PC within the same
            // second.
            std::sort(tested.begin(), tested.end());
            PcTests pcTests{pc, {}};
            for (const auto& [stamp, slot] : tested)
                pcTests.kanji.push_back(
                    {static_cast<char>(t.codeOfSlot[slot] >> 8), static_cast<char>(t.codeOfSlot[slot] & 0xFF)});
            figures.testedPcs.push_back(std::move(pcTests));
        }
        const PcNote& note = tables.note;
        if (note.unloggedTests > 0 || note.cutOffLines > 0 || note.unreadableLines > 0 || note.undatedLines > 0 ||
            note.logFailureCode != 0) {
            figures.notes.push_back(note);
            figures.notes.back().pc = pc;
        }
        if (tables.hosts.size() > 1) figures.sharedPcNumbers.push_back({pc, tables.hosts});
    }
    return figures;
}

ClassFigures figuresOf(char driveLetter, const DateRange& range, const std::array<ParsedLog, PC_COUNT + 1>& logs,
                       std::vector<PcNote> notes) {
    // No curriculum is given, so any kanji of two bytes counts.
    FiguresCounter counter(range, std::nullopt);
    for (int pc = 1; pc <= PC_COUNT; ++pc) {
        const ParsedLog& log = logs[static_cast<std::size_t>(pc)];
        counter.beginLog(pc);
        for (const LoggedTest& test : log.tests) counter.test(test);
        counter.addNotes(log.cutOffLines, log.unreadableLines);
        // Of the notes passed in, only those with a failure code matter. The tests already fed in
        // for such a PC are dropped by failLog().
        const auto failed = std::find_if(notes.begin(), notes.end(),
                                         [pc](const PcNote& note) { return note.pc == pc && note.logFailureCode != 0; });
        if (failed != notes.end()) {
            counter.failLog(failed->logFailureCode, failed->logFailure);
        } else {
            counter.endLog();
        }
    }
    return counter.figures(driveLetter);
}

ClassFigures readClassFigures(char driveLetter, const DateRange& range, std::source_location step) {
    const std::string letter(1, driveLetter);
    // A drive that is not there is a mistaken letter, not a class without tests.
    checkDriveThere(driveLetter, step);
    FiguresCounter counter(range, KanjiSet::ofCurriculum());
    // A log folder that is something else (a file, a device, a link) hides every log: said
    // once, with its code, instead of 40 logs that seem missing.
    const std::optional<Failure> wrongFolder = resultLogFolderProblem(letter, step);
    // With a wrong folder no log is opened at all; every PC then comes out as untested, and the
    // folder's failure is added to the figures below.
    for (int pc = 1; pc <= PC_COUNT && !wrongFolder; ++pc) {
        counter.beginLog(pc);
        try {
            // Lines are counted while the log is being read, so a failure in the middle leaves
            // partial counts behind, which failLog() clears.
            readResultLogLines(letter, std::to_string(pc), [&](const LogLineSplitter::Line& line) { counter.line(line); },
                               step);
            counter.endLog();
        } catch (const Failure& failure) {
            // A drive that goes away ends the whole reading; any other failure costs only this
            // PC's log, and the loop goes on with the next one.
            if (failure.code() == FailureCode::DRIVE_NOT_READY) throw;
            counter.failLog(failure.number(), failure.what());
        }
    }
    ClassFigures figures = counter.figures(driveLetter);
    if (wrongFolder) {
        figures.logFolderFailureCode = wrongFolder->number();
        figures.logFolderFailure = wrongFolder->what();
    }
    return figures;
}

} // namespace mojitan::report
