// The printout of the mistake table.
#include "teacher/mistake_printout.h"

#include "shared/files/cp932.h"
#include "teacher/mistake_aggregation.h"

namespace mojitan::teacher {

namespace {

using End = PrinterChannel::End;

// The 78 dashes span a full PC row: 4 columns of row title, 25 strokes of 2 columns and the 24
// blanks between them.
const std::string& ruleLine() {
    static const std::string RULE(78, '-');
    return RULE;
}

} // namespace

void printMistakeTable(TeacherState& state, PrinterChannel& printer, Step step) {
    static const std::string TITLE = "まちがえやすい筆順調べ"_sj;
    static const std::string KANJI_OPEN = "　漢字｢"_sj;
    static const std::string AXES = "｣  横軸：画数　　縦軸：名簿番号"_sj;
    static const std::string HEADER =
        "     1  2  3  4  5  6  7  8  9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25";
    static const std::string STROKE_NUMBERS =
        "画数 1  2  3  4  5  6  7  8  9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25"_sj;
    static const std::string TOTALS_TITLE = "間違えた人の合計人数"_sj;
    static const std::string TOTALS_FORMAT =
        "合計## ## ## ## ## ## ## ## ## ## ## ## ## ## ## ## ## ## ## ## ## ## ## ## ## "_sj;
    static const std::string NO_RESULT_FORMAT = "##番 "_sj;
    static const std::string PC_FORMAT = "##番"_sj;

    // The pass only adds to strokeTotals, so counts left from an earlier pass would be printed on
    // top of the new ones.
    resetTotals(state);
    // The kanji must be set before runPass, which compares each record with it; countedStrokes
    // below likewise limits which mask bits the pass counts.
    state.currentKanji = state.kanjiList[static_cast<std::size_t>(state.currentKanjiIndex)];
    loadKanjiStrokes(state.strokes, state.currentKanji, step);  // the first record read closes it
    if (state.strokes.strokeCount >= 1) state.countedStrokes = state.strokes.strokeCount;

    printer.setJobName(TITLE + " " + state.currentKanji);
    printer.selectOutputMode("DC", step);
    for (int i = 0; i < 3; ++i) printer.printLine("", step);
    printer.printLine(TITLE + KANJI_OPEN + state.currentKanji + AXES, step);
    printer.printLine(HEADER, step);
    printer.printLine(ruleLine(), step);

    // runPass calls back in PC order, so the rows come out as 1 to 40 however the reads finish; a
    // failed read leaves through here before the totals and the form feed.
    runPass(state, [&](int pc) {
        if (state.pcHasNoResult) {
            printer.printUsing(NO_RESULT_FORMAT, {pc}, End::LINE, step);
            return;
        }
        printer.printUsing(PC_FORMAT, {pc}, End::NONE, step);
        for (int s = 1; s <= STROKE_SLOTS; ++s) {
            std::string& mark = state.markTexts[static_cast<std::size_t>(s)];
            // Strokes the kanji does not have get an empty text, which "!" prints as one blank:
            // with 5 strokes, columns 6 to 25 stay empty but keep their width.
            if (s > state.strokes.strokeCount)
                mark.clear();
            else
                mark = state.pcMistakes[static_cast<std::size_t>(s)] == 1 ? "X" : "O";
            printer.printUsing(" !", {mark}, End::NONE, step);
            if (s != STROKE_SLOTS) printer.print(" ", step);
        }
        printer.printLine("", step);
    }, step);

    printer.printLine(ruleLine(), step);
    printer.printLine(STROKE_NUMBERS, step);
    printer.printLine(ruleLine(), step);
    printer.printLine(TOTALS_TITLE, step);
    std::vector<FormatValue> totals;
    for (int s = 1; s <= STROKE_SLOTS; ++s) totals.emplace_back(state.strokeTotals[static_cast<std::size_t>(s)]);
    // Two digits are enough for a total, as each of the 40 PCs adds at most 1 per stroke.
    printer.printUsing(TOTALS_FORMAT, totals, End::LINE, step);
    printer.print(std::string(1, FORM_FEED), step);
}

} // namespace mojitan::teacher
