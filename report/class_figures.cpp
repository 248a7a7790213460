// Counting the class's tests.
#include "report/class_figures.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "shared/files/failure.h"
#include "shared/files/paths.h"

namespace mojitan::report {

namespace {

// Turns the lesson logs of a class into the figures of a report. readClassFigures reads and parses
// one log per PC and hands them to figuresOf, which keeps the tests in the date range, sorts them
// by time and counts them per kanji, per PC and per missed stroke. Trouble with a log becomes a
// note instead of ending the report, except when the drive is not ready. noteFor keeps one note
// per PC, and its reference holds only until another note is added.
PcNote& noteFor(std::vector<PcNote>& notes, int pc) {
    auto it = std::find_if(notes.begin(), notes.end(), [pc](const PcNote& n) { return n.pc == pc; });
    if (it != notes.end()) return *it;
    notes.emplace_back().pc = pc;
    return notes.back();
}

} // namespace

ClassFigures figuresOf(char driveLetter, const DateRange& range, const std::array<ParsedLog, PC_COUNT + 1>& logs,
                       std::vector<PcNote> notes) {
    ClassFigures figures;
    figures.driveLetter = driveLetter;
    figures.range = range;

    // Every test of the range in the order it was taken, so the kanji stand in lesson order.
    std::vector<const LoggedTest*> tests;
    for (int pc = 1; pc <= PC_COUNT; ++pc) {
        const ParsedLog& log = logs[static_cast<std::size_t>(pc)];
        // Cut-off and unreadable lines count whatever the range, while unlogged tests count only
        // through a test inside it.
        if (log.cutOffLines > 0) noteFor(notes, pc).cutOffLines += log.cutOffLines;
        if (log.unreadableLines > 0) noteFor(notes, pc).unreadableLines += log.unreadableLines;
        for (const LoggedTest& test : log.tests) {
            if (!range.holds(test.date)) continue;
            tests.push_back(&test);
            if (test.unloggedBefore > 0) noteFor(notes, pc).unloggedTests += test.unloggedBefore;
        }
    }
    std::stable_sort(tests.begin(), tests.end(), [](const LoggedTest* a, const LoggedTest* b) {
        return std::tie(a->date, a->time, a->pc) < std::tie(b->date, b->time, b->pc);
    });
    figures.tests = static_cast<int>(tests.size());

    std::map<std::string, std::size_t> kanjiIndex;
    // Per kanji and PC: the strokes that PC missed in any of its tests, and whether it tested.
    std::map<std::pair<std::size_t, int>, std::set<int>> missedByPc;
    std::array<PcTests, PC_COUNT + 1> byPc{};
    for (const LoggedTest* test : tests) {
        // The size is taken before the push, so a new kanji gets the index its entry is about to
        // have: the first 0, the second 1.
        auto [it, added] = kanjiIndex.try_emplace(test->kanji, figures.kanji.size());
        if (added) figures.kanji.push_back(KanjiFigures{test->kanji});
        KanjiFigures& kanji = figures.kanji[it->second];
        kanji.strokeCount = std::max(kanji.strokeCount, test->strokeCount);
        ++kanji.tests;
        // The set counts a stroke once per PC. If PC 5 misses strokes 2 and 3, then 3 again, tests
        // rises by 2 but pcsTested and missedBy[3] by 1. A test without mistakes still creates an
        // entry, left empty, which pcsClean relies on.
        auto [missed, firstByPc] = missedByPc.try_emplace({it->second, test->pc});
        missed->second.insert(test->wrongStrokes.begin(), test->wrongStrokes.end());
        PcTests& pcTests = byPc[static_cast<std::size_t>(test->pc)];
        pcTests.pc = test->pc;
        if (firstByPc) pcTests.kanji.push_back(test->kanji);
    }
    for (const auto& [key, strokes] : missedByPc) {
        KanjiFigures& kanji = figures.kanji[key.first];
        ++kanji.pcsTested;
        if (strokes.empty()) ++kanji.pcsClean;
        for (int s : strokes) ++kanji.missedBy[static_cast<std::size_t>(s)];
    }

    // Pushed in lesson order and by rising stroke number; the stable sort below keeps that order
    // among equal counts.
    for (const KanjiFigures& kanji : figures.kanji)
        for (int s = 1; s <= kanji.strokeCount; ++s)
            if (kanji.missedBy[static_cast<std::size_t>(s)] > 0)
                figures.mostMissed.push_back({kanji.kanji, s, kanji.missedBy[static_cast<std::size_t>(s)]});
    // Most PCs first; among equals the kanji tested first, then the earlier stroke.
    std::stable_sort(figures.mostMissed.begin(), figures.mostMissed.end(),
                     [](const MissedStroke& a, const MissedStroke& b) { return a.pcs > b.pcs; });
    if (figures.mostMissed.size() > MOST_MISSED_SHOWN) figures.mostMissed.resize(MOST_MISSED_SHOWN);

    for (int pc = 1; pc <= PC_COUNT; ++pc) {
        if (byPc[static_cast<std::size_t>(pc)].pc == pc) {
            figures.testedPcs.push_back(std::move(byPc[static_cast<std::size_t>(pc)]));
        } else {
            figures.untestedPcs.push_back(pc);
        }
    }
    std::sort(notes.begin(), notes.end(), [](const PcNote& a, const PcNote& b) { return a.pc < b.pc; });
    figures.notes = std::move(notes);
    return figures;
}

ClassFigures readClassFigures(char driveLetter, const DateRange& range, std::source_location step) {
    const std::string letter(1, driveLetter);
    // A drive that is not there is a mistaken letter, not a class without tests.
    if (driveMissing(letter + ":"))
        fail(FailureCode::DRIVE_NOT_READY, step, "drive " + letter + ": has no folder under " + driveRoot().string());
    std::array<ParsedLog, PC_COUNT + 1> logs{};
    std::vector<PcNote> notes;
    for (int pc = 1; pc <= PC_COUNT; ++pc) {
        try {
            // When no bytes come back, the PC keeps its empty log and ends up among the untested
            // ones.
            if (auto bytes = readResultLog(letter, std::to_string(pc), step))
                logs[static_cast<std::size_t>(pc)] = parseResultLog(*bytes, pc);
        } catch (const Failure& failure) {
            // Without the drive the remaining logs would fail too, so this ends the whole report;
            // another Failure is noted for this PC and the loop goes on.
            if (failure.code() == FailureCode::DRIVE_NOT_READY) throw;
            PcNote& note = noteFor(notes, pc);
            note.logFailureCode = failure.number();
            note.logFailure = failure.what();
        }
    }
    return figuresOf(driveLetter, range, logs, std::move(notes));
}

} // namespace mojitan::report
