// Writing the figures as CSV.
#include "report/report_table.h"

#include "shared/files/cp932.h"

namespace mojitan::report {

namespace {

// The comma depends on line already holding something, so the first field must not be empty; the
// callers here all start with a label or a number.
std::string row(std::initializer_list<std::string> fields) {
    std::string line;
    for (const std::string& field : fields) line += (line.empty() ? "" : ",") + csvField(field);
    return line + "\r\n";
}

// Puts several kanji into one cell, so the row keeps its two columns however many a PC tested.
std::string joined(const std::vector<std::string>& texts) {
    std::string all;
    for (const std::string& text : texts) all += (all.empty() ? "" : " ") + text;
    return all;
}

} // namespace

// The result is CP932, so the page converts it before drawing while the table can use it as it is.
std::string pcLabel(int pc) { return std::to_string(pc) + "番"_sj; }
std::string unloggedTestsLabel() { return "記録できなかった検査"_sj; }
std::string cutOffLinesLabel() { return "途中で切れた行"_sj; }
std::string unreadableLinesLabel() { return "読めない行"_sj; }
std::string unreadableLogLabel() { return "読めないログ（番号）"_sj; }
std::string undatedLinesLabel() { return "日付の読めない行"_sj; }
std::string unreadableLogFolderLabel() { return "ログのフォルダーを使えません（番号）"_sj; }

// UTF-8, unlike the labels above. PC 7 with hosts PC-A and PC-B gives
// "7番を2台のパソコンで使っています（PC-A、PC-B）".
std::string sharedPcNumberWarning(const SharedPcNumber& shared) {
    std::string hosts;
    for (const std::string& host : shared.hosts) hosts += (hosts.empty() ? "" : "、") + host;
    return std::to_string(shared.pc) + "番を" + std::to_string(shared.hosts.size()) + "台のパソコンで使っています（" +
           hosts + "）";
}

// Everything appended must be CP932 already. Each block after the first starts with an empty line
// and its header row, which are written even when no rows follow.
std::string figuresCsv(const ClassFigures& figures) {
    std::string csv = row({"筆順のまとめ"_sj, figures.range.from.text(), figures.range.to.text(),
                           std::string(1, figures.driveLetter) + ":", "検査"_sj, std::to_string(figures.tests)});

    csv += "\r\n";
    // Written as one text with its commas, not through row(). Its order must match the fields put
    // together for each kanji below.
    std::string header = "漢字,画数,検査したパソコン,まちがえなし,検査回数"_sj;
    // Every kanji gets the same RECORDED_STROKES columns, so a stroke stands in the same column
    // throughout.
    for (int s = 1; s <= RECORDED_STROKES; ++s) header += "," + std::to_string(s) + "画"_sj;
    csv += header + "\r\n";
    for (const KanjiFigures& kanji : figures.kanji) {
        std::string line = csvField(kanji.kanji) + "," + std::to_string(kanji.strokeCount) + "," +
                           std::to_string(kanji.pcsTested) + "," + std::to_string(kanji.pcsClean) + "," +
                           std::to_string(kanji.tests);
        // Strokes the kanji does not have stay empty, a stroke nobody missed shows 0.
        for (int s = 1; s <= RECORDED_STROKES; ++s)
            line += "," + (s <= kanji.strokeCount ? std::to_string(kanji.missedBy[static_cast<std::size_t>(s)]) : "");
        csv += line + "\r\n";
    }

    csv += "\r\n" + row({"まちがえの多い筆順"_sj, "漢字"_sj, "画"_sj, "まちがえたパソコン"_sj});
    // The rank is the position in mostMissed, counted from 1, as under the pictures on the page.
    for (std::size_t i = 0; i < figures.mostMissed.size(); ++i) {
        const MissedStroke& missed = figures.mostMissed[i];
        csv += row({std::to_string(i + 1), missed.kanji, std::to_string(missed.stroke), std::to_string(missed.pcs)});
    }

    csv += "\r\n" + row({"パソコン"_sj, "検査した漢字"_sj});
    for (const PcTests& pc : figures.testedPcs) csv += row({std::to_string(pc.pc), joined(pc.kanji)});

    csv += "\r\n" + row({"検査のないパソコン"_sj});
    for (int pc : figures.untestedPcs) csv += row({std::to_string(pc)});

    csv += "\r\n" + row({"注意"_sj, "パソコン"_sj, "件数"_sj});
    // One row per kind of trouble, where the page has one line per PC: 2 cut-off lines and 1
    // undated line on PC 7 make two rows. For an unreadable log the last column holds the
    // failure's number, not a count.
    for (const PcNote& note : figures.notes) {
        const std::string pc = std::to_string(note.pc);
        if (note.unloggedTests > 0) csv += row({unloggedTestsLabel(), pc, std::to_string(note.unloggedTests)});
        if (note.cutOffLines > 0) csv += row({cutOffLinesLabel(), pc, std::to_string(note.cutOffLines)});
        if (note.unreadableLines > 0) csv += row({unreadableLinesLabel(), pc, std::to_string(note.unreadableLines)});
        if (note.undatedLines > 0) csv += row({undatedLinesLabel(), pc, std::to_string(note.undatedLines)});
        if (note.logFailureCode != 0) csv += row({unreadableLogLabel(), pc, std::to_string(note.logFailureCode)});
    }
    // The PC column stays empty, as the failure concerns the folder and no single PC.
    if (figures.logFolderFailureCode != 0)
        csv += row({unreadableLogFolderLabel(), "", std::to_string(figures.logFolderFailureCode)});
    // Has a fourth field beyond the header's three, the full warning, converted because the rest
    // of the table is CP932.
    for (const SharedPcNumber& shared : figures.sharedPcNumbers)
        csv += row({"同じ番号のパソコン"_sj, std::to_string(shared.pc), std::to_string(shared.hosts.size()),
                    toCp932(sharedPcNumberWarning(shared))});
    return csv;
}

} // namespace mojitan::report
