// Loading the kanji of a practice sheet.
#include "print/sheet_kanji.h"

#include "shared/files/file_table.h"
#include "shared/lists/item_reader.h"

namespace mojitan::print {

SheetKanji loadSheetKanji(std::string_view kanji, Step step) {
    SheetKanji sheet;
    sheet.kanji = kanji;
    try {
        loadKanjiStrokes(sheet.strokes, kanji, step);
        sheet.exampleWord = readItem(STROKE_FILE_NUMBER, step);
        sheet.reading = readItem(STROKE_FILE_NUMBER, step);
    } catch (...) {
        // The next kanji, or the next try after the failure report, opens its file afresh.
        closeAllFiles();
        throw;
    }
    closeAllFiles();
    return sheet;
}

std::vector<SheetKanji> loadSheetKanji(const std::vector<std::string>& kanji, Step step) {
    std::vector<SheetKanji> sheets;
    sheets.reserve(kanji.size());
    for (const std::string& k : kanji) sheets.push_back(loadSheetKanji(k, step));
    return sheets;
}

} // namespace mojitan::print
