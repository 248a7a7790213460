// The report's command line and its counting, without a drive or a curriculum.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/class_figures.h"
#include "report/report_options.h"
#include "report/report_table.h"
#include "shared/files/cp932.h"
#include "tests/support/logged_test.h"

namespace mojitan::report {
namespace {

using mojitan::testing::loggedTest;

// A fixed day handed to the parser and the counter in place of the clock, so the defaults and
// messages expected below stay the same whenever the tests run.
const LogDate TODAY{2026, 12, 18};

TEST(ReportOptions, TakeTheDriveAndARangeThatDefaultsToToday) {
    struct Case {
        std::vector<std::string> arguments;
        std::optional<char> preset;
        char drive;
        LogDate from, to;
        std::optional<std::string> output;
    };
    // With one end given alone, --from runs up to today and --to makes a range of that single day.
    // A lower-case drive letter comes back as a capital.
    const Case cases[] = {
        {{"--drive", "Q"}, {}, 'Q', TODAY, TODAY, {}},
        {{"--drive", "q", "--output", "out/r.pdf"}, {}, 'Q', TODAY, TODAY, "out/r.pdf"},
        {{"--drive", "Z", "--from", "2026-04-01"}, {}, 'Z', {2026, 4, 1}, TODAY, {}},
        {{"--to", "2026-12-01", "--drive", "A"}, {}, 'A', {2026, 12, 1}, {2026, 12, 1}, {}},
        {{"--drive", "B", "--from", "2026-12-01", "--to", "2026-12-31"}, {}, 'B', {2026, 12, 1}, {2026, 12, 31}, {}},
        {{}, 'R', 'R', TODAY, TODAY, {}},                  // the PC's settings name the drive
        {{"--drive", "Q"}, 'R', 'Q', TODAY, TODAY, {}},    // the command line wins
    };
    for (const Case& c : cases) {
        const ReportOptions options = parseReportOptions(c.arguments, TODAY, c.preset);
        EXPECT_EQ(options.driveLetter, c.drive);
        EXPECT_EQ(options.range.from, c.from) << options.range.from.text();
        EXPECT_EQ(options.range.to, c.to) << options.range.to.text();
        EXPECT_EQ(options.output ? std::optional<std::string>(options.output->string()) : std::nullopt, c.output);
    }
    // Help is accepted without --drive, which would otherwise be refused as missing.
    EXPECT_TRUE(parseReportOptions({"--help"}, TODAY).help);
}

TEST(ReportOptions, RefuseWhatTheyCannotTakeSayingWhy) {
    struct Case {
        std::vector<std::string> arguments;
        const char* says;
    };
    // The message about a reversed range names the end that applied: today without --to, the typed
    // day with it. An option given twice is refused even when both values agree.
    const Case cases[] = {
        {{}, "--drive is missing"},
        {{"--drive"}, "--drive needs a value"},
        {{"--drive", "1"}, "not a drive letter"},
        {{"--drive", ""}, "not a drive letter"},
        {{"--drive", "Q", "--from", "18.12.2026"}, "not a date"},
        {{"--drive", "Q", "--from", "2026-12-19"}, "--from 2026-12-19 lies after today, 2026-12-18, where the range ends without --to"},
        {{"--drive", "Q", "--from", "2026-12-19", "--to", "2026-12-18"}, "--from 2026-12-19 lies after --to 2026-12-18"},
        {{"--drive", "Q", "--to", "2026-12-18", "--to", "2026-12-18"}, "--to given twice"},
        {{"--drive", "Q", "--output", "r.csv"}, "names the PDF"},
        {{"--drive", "Q", "--output", ""}, "needs a file name"},
        {{"-d", "Q"}, "unknown argument -d"},
    };
    for (const Case& c : cases) {
        try {
            // No preset letter is passed, or the first case would take its drive from there and
            // not throw.
            parseReportOptions(c.arguments, TODAY);
            ADD_FAILURE() << "taken: " << c.says;
        } catch (const BadCommandLine& error) {
            EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
        }
    }
}

TEST(ClassFigures, APcCountsOncePerKanjiAndTheMostMissedAreRankedByPcsThenLessonOrderThenStroke) {
    // The index is the PC number, so slot 0 stays empty and the array needs one slot more than
    // there are PCs.
    std::array<ParsedLog, PC_COUNT + 1> logs{};
    const LogDate day{2026, 12, 18}, before{2026, 12, 17};
    // PC 1 tests 右 twice: a miss of stroke 2, then clean; it counts as one PC, not clean.
    logs[1].tests = {loggedTest(day, 9, 1, "右", 5, {2}), loggedTest(day, 10, 1, "右", 5, {}, 3)};
    // 雨 is tested first of all (8 o'clock), so it stands first; PCs 2 and 3 miss its strokes.
    logs[2].tests = {loggedTest(day, 8, 2, "雨", 8, {1, 4}), loggedTest(day, 11, 2, "右", 5, {2, 5})};
    logs[3].tests = {loggedTest(day, 12, 3, "雨", 8, {4, 7, 8}), loggedTest(before, 8, 3, "一", 1, {1})};
    logs[4].cutOffLines = 1;
    logs[5].unreadableLines = 2;
    const ClassFigures figures = figuresOf('Q', DateRange{day, day}, logs);

    // Two tests from PC 1, two from PC 2 and one from PC 3 make 5. 一 was tested only the day
    // before, so it gets no entry among the kanji.
    EXPECT_EQ(figures.tests, 5) << "the day before is outside the range";
    ASSERT_EQ(figures.kanji.size(), 2u);
    const KanjiFigures& rain = figures.kanji[0];
    const KanjiFigures& right = figures.kanji[1];
    EXPECT_EQ(cp932ToUtf8(rain.kanji), "雨");
    EXPECT_EQ((std::vector<int>{rain.pcsTested, rain.pcsClean, rain.tests, rain.missedBy[1], rain.missedBy[4],
                                rain.missedBy[7], rain.missedBy[8]}),
              (std::vector<int>{2, 0, 2, 1, 2, 1, 1}));
    EXPECT_EQ(cp932ToUtf8(right.kanji), "右");
    // Three tests but two PCs, as PC 1 came twice. Its clean second try does not cancel the first
    // miss, so stroke 2 counts for PCs 1 and 2.
    EXPECT_EQ((std::vector<int>{right.pcsTested, right.pcsClean, right.tests, right.missedBy[2], right.missedBy[5]}),
              (std::vector<int>{2, 0, 3, 2, 1}));

    // 雨 4 and 右 2 by two PCs each (雨 first: tested first), then the ones by one PC.
    std::vector<std::string> ranked;
    for (const MissedStroke& m : figures.mostMissed)
        ranked.push_back(cp932ToUtf8(m.kanji) + std::to_string(m.stroke) + "x" + std::to_string(m.pcs));
    // Six different strokes were missed, but five are listed: 右5, also missed by one PC, comes
    // after 雨's strokes in lesson order and drops off the end.
    EXPECT_EQ(ranked, (std::vector<std::string>{"雨4x2", "右2x2", "雨1x1", "雨7x1", "雨8x1"}));

    ASSERT_EQ(figures.testedPcs.size(), 3u);
    EXPECT_EQ(figures.testedPcs[1].pc, 2);
    EXPECT_EQ(figures.testedPcs[1].kanji, (std::vector<std::string>{"雨"_sj, "右"_sj}));
    // PCs 4 to 40: a log with nothing but damaged lines does not make its PC a tested one.
    EXPECT_EQ(figures.untestedPcs.size(), 37u);
    EXPECT_EQ(figures.untestedPcs.front(), 4);

    ASSERT_EQ(figures.notes.size(), 3u);
    EXPECT_EQ(figures.notes[0].pc, 1);
    EXPECT_EQ(figures.notes[0].unloggedTests, 3);
    EXPECT_EQ((std::vector<int>{figures.notes[1].pc, figures.notes[1].cutOffLines}), (std::vector<int>{4, 1}));
    EXPECT_EQ((std::vector<int>{figures.notes[2].pc, figures.notes[2].unreadableLines}), (std::vector<int>{5, 2}));
}

// Lines as the counter reads them from a log: fed in pieces of every length, the figures are
// the same; kanji outside the curriculum, damaged lines and their dates, the sums of 記録もれ,
// and the machines behind a PC number.
TEST(FiguresCounter, CountsLineByLineWithinTheCurriculumAndNotesDamageUnderItsDay) {
    // Builds one log line: a test of a five-stroke kanji with stroke 2 missed. With an empty host
    // the comma goes too, which gives the shorter line that belongs under the header without a
    // host.
    const auto line = [](int pc, const char* kanji, int unlogged, const char* host, const char* day = "2026-12-18") {
        std::string text = std::string(day) + " 09:00:00," + std::to_string(pc) + "," + toCp932(kanji) + ",5,2," +
                           std::to_string(unlogged);
        if (*host) text += std::string(",") + host;
        return text + "\r\n";
    };
    std::string pc7 = resultLogHeader();
    for (int i = 0; i < 40; ++i) pc7 += line(7, "右", 99999, "pc-a");  // 記録もれ at its bound, summed
    pc7 += line(7, "雨", 0, "pc-b");
    pc7 += line(7, "荳", 0, "pc-a");                 // mojibake: not of the curriculum
    pc7 += line(7, "右", 0, "", "2026-12-17");       // another day's test
    pc7 += "2026-12-17 09:00,7,x\r\n";             // another day's damage: not this range's
    pc7 += "2026-12-18 09:00,7,x\r\n";             // this day's damage
    // The length has to be given because a plain literal would end at the first zero byte: 2 zero
    // bytes, 7 letters and the 2 bytes of the line end make 11.
    pc7 += std::string("\0\0garbage\r\n", 11);   // no date: noted apart
    // 25 bytes reach just past the comma after the kanji: 19 for date and time, 3 for the PC
    // number and its commas, 2 for the kanji, 1 for the comma. Having no line end, this must stay
    // the last line of the log.
    pc7 += line(7, "右", 0, "pc-a").substr(0, 25);    // cut off
    const std::string pc8 = resultLogHeaderWithoutHost() + line(8, "右", 0, "") + line(8, "右", 0, "");

    std::vector<std::string> csvs;
    // Pieces of one byte part the two bytes of a kanji and the CR from the LF, which the splitter
    // has to put together again.
    for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{4096}}) {
        FiguresCounter counter(DateRange{TODAY, TODAY}, KanjiSet({"右"_sj, "雨"_sj}));
        for (auto [pc, log] : {std::pair<int, const std::string&>{7, pc7}, {8, pc8}}) {
            counter.beginLog(pc);
            LogLineSplitter splitter;
            const auto onLine = [&](const LogLineSplitter::Line& l) { counter.line(l); };
            for (std::size_t at = 0; at < log.size(); at += piece) splitter.feed(std::string_view(log).substr(at, piece), onLine);
            // The last line of PC 7 has no line end, so it can be known as cut off only once the
            // input ends; endLog must come after this.
            splitter.finish(onLine);
            counter.endLog();
        }
        const ClassFigures figures = counter.figures('Q');
        SCOPED_TRACE("pieces of " + std::to_string(piece));
        // 40 of 右 and one of 雨 from PC 7, and two of 右 from PC 8; the foreign kanji, the other day
        // and the damaged lines add nothing.
        EXPECT_EQ(figures.tests, 43);
        ASSERT_EQ(figures.kanji.size(), 2u);
        EXPECT_EQ(figures.kanji[0].kanji, "右"_sj);
        EXPECT_EQ(figures.kanji[0].tests, 42);
        EXPECT_EQ(figures.kanji[0].pcsTested, 2);
        // Counts PCs, not tests: stroke 2 was missed in all 42 tests of 右, but by two PCs.
        EXPECT_EQ(figures.kanji[0].missedBy[2], 2);
        ASSERT_EQ(figures.notes.size(), 1u);
        const PcNote& note = figures.notes[0];
        EXPECT_EQ(note.pc, 7);
        EXPECT_EQ(note.unloggedTests, 40 * 99999);
        EXPECT_EQ(note.unreadableLines, 2) << "荳 and today's damaged line";
        EXPECT_EQ(note.undatedLines, 1);
        EXPECT_EQ(note.cutOffLines, 1);
        ASSERT_EQ(figures.sharedPcNumbers.size(), 1u) << "PC 8's lines name no machine";
        EXPECT_EQ(figures.sharedPcNumbers[0].pc, 7);
        EXPECT_EQ(figures.sharedPcNumbers[0].hosts, (std::vector<std::string>{"pc-a", "pc-b"}));
        csvs.push_back(figuresCsv(figures));
    }
    for (const std::string& csv : csvs) EXPECT_EQ(csv, csvs.front());

    // A log that fails part-way counts no test of its PC, only the failure.
    FiguresCounter counter(DateRange{TODAY, TODAY}, std::nullopt);
    counter.beginLog(8);
    LogLineSplitter splitter;
    splitter.feed(pc8, [&](const LogLineSplitter::Line& l) { counter.line(l); });
    // Both tests of PC 8 have been fed by now. failLog takes the place of endLog and must withdraw
    // them, keeping the code for the note.
    counter.failLog(27, "read error");
    const ClassFigures failed = counter.figures('Q');
    EXPECT_EQ(failed.tests, 0);
    ASSERT_EQ(failed.notes.size(), 1u);
    EXPECT_EQ(failed.notes[0].logFailureCode, 27);
}

} // namespace
} // namespace mojitan::report
