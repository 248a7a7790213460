// Fuzz target: the report's counting of the class's logs, from the lines of each PC's log to
// the figures and the CSV. The first byte chooses the range (today only, the days before, or
// everything) and whether a small curriculum bounds the kanji; the rest is split at byte 0x1E
// into the logs of PCs 1, 2, … and each log is fed in pieces of a length the second byte
// gives, so lines broken across pieces are read as whole lines. The figures must hold
// together: every test counted once, per kanji no more clean or missing PCs than tested,
// strokes missed only within the kanji's strokes, each kanji one valid CP932 character (of the
// curriculum when there is one), and the same figures whatever the pieces.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_workspace.h"
#include "report/class_figures.h"
#include "report/report_table.h"
#include "shared/files/cp932.h"

using namespace mojitan;
using namespace mojitan::report;

namespace {

ClassFigures count(const std::vector<std::string_view>& logs, const DateRange& range, bool curriculum,
                   std::size_t piece) {
    std::optional<KanjiSet> kanji;
    if (curriculum) kanji = KanjiSet({"一"_sj, "右"_sj, "雨"_sj, "議"_sj, "表"_sj});
    FiguresCounter counter(range, kanji);
    for (std::size_t i = 0; i < logs.size() && i < PC_COUNT; ++i) {
        counter.beginLog(static_cast<int>(i) + 1);
        LogLineSplitter splitter;
        const auto onLine = [&](const LogLineSplitter::Line& line) { counter.line(line); };
        for (std::size_t at = 0; at < logs[i].size(); at += piece) splitter.feed(logs[i].substr(at, piece), onLine);
        splitter.finish(onLine);
        if (i % 7 == 6) {
            counter.failLog(75, "a log that failed part-way");
        } else {
            counter.endLog();
        }
    }
    return counter.figures('Q');
}

void check(const ClassFigures& figures, bool curriculum) {
    long long tests = 0;
    for (const KanjiFigures& kanji : figures.kanji) {
        if (kanji.kanji.size() != 2 || !isLeadByte(static_cast<unsigned char>(kanji.kanji[0]))) std::abort();
        try {
            cp932ToUtf8(kanji.kanji);
        } catch (const std::invalid_argument&) {
            std::abort();
        }
        if (curriculum && kanji.kanji != "一"_sj && kanji.kanji != "右"_sj && kanji.kanji != "雨"_sj &&
            kanji.kanji != "議"_sj && kanji.kanji != "表"_sj)
            std::abort();
        if (kanji.pcsTested < 1 || kanji.pcsTested > PC_COUNT || kanji.pcsClean > kanji.pcsTested) std::abort();
        if (kanji.tests < kanji.pcsTested || kanji.strokeCount < 1 || kanji.strokeCount > RECORDED_STROKES) std::abort();
        for (int s = 0; s <= RECORDED_STROKES; ++s) {
            const int missed = kanji.missedBy[static_cast<std::size_t>(s)];
            if (missed < 0 || missed > kanji.pcsTested - kanji.pcsClean) std::abort();
            if ((s == 0 || s > kanji.strokeCount) && missed != 0) std::abort();
        }
        tests += kanji.tests;
    }
    if (tests != figures.tests) std::abort();
    if (figures.testedPcs.size() + figures.untestedPcs.size() != PC_COUNT) std::abort();
    if (figures.mostMissed.size() > MOST_MISSED_SHOWN) std::abort();
    for (std::size_t i = 1; i < figures.mostMissed.size(); ++i)
        if (figures.mostMissed[i].pcs > figures.mostMissed[i - 1].pcs) std::abort();
    for (const PcNote& note : figures.notes)
        if (note.pc < 1 || note.pc > PC_COUNT || note.unloggedTests < 0 || note.cutOffLines < 0 ||
            note.unreadableLines < 0 || note.undatedLines < 0)
            std::abort();
    for (const SharedPcNumber& shared : figures.sharedPcNumbers)
        if (shared.hosts.size() < 2) std::abort();
    const std::string csv = figuresCsv(figures);
    if (csv.find('\0') != std::string::npos) std::abort();
}

bool same(const ClassFigures& a, const ClassFigures& b) {
    if (a.tests != b.tests || a.kanji.size() != b.kanji.size() || figuresCsv(a) != figuresCsv(b)) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto bytes = fuzzing::asText(data, size);
    if (bytes.size() < 2) return 0;
    const auto choice = static_cast<std::uint8_t>(bytes[0]);
    const std::size_t piece = 1 + static_cast<std::uint8_t>(bytes[1]) % 64;
    const bool curriculum = (choice & 1) != 0;
    DateRange range{{2026, 12, 18}, {2026, 12, 18}};
    if ((choice & 6) == 2) range = {{2026, 12, 1}, {2026, 12, 17}};
    if ((choice & 6) == 4) range = {{1, 1, 1}, {9999, 12, 31}};
    std::vector<std::string_view> logs;
    std::string_view rest = bytes.substr(2);
    for (;;) {
        const std::size_t mark = rest.find('\x1e');
        logs.push_back(rest.substr(0, mark));
        if (mark == std::string_view::npos) break;
        rest.remove_prefix(mark + 1);
    }
    const ClassFigures inPieces = count(logs, range, curriculum, piece);
    check(inPieces, curriculum);
    if (!same(inPieces, count(logs, range, curriculum, bytes.size()))) std::abort();
    return 0;
}
