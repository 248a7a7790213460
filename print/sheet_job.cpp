// Preparing, rendering and printing the sheets asked for.
#include "print/sheet_job.h"

#include <stdexcept>

#include "print/practice_sheet.h"
#include "print/sheet_layout.h"
#include "shared/files/cp932.h"
#include "shared/files/failure.h"
#include "shared/screen/typeface.h"

namespace mojitan::print {

namespace {

// A CP932 text for a title or a file name; the bytes were read from the curriculum's files
// and have been used as a file name already, so a text that does not convert is damage.
std::string utf8Of(const std::string& cp932) {
    try {
        return cp932ToUtf8(cp932);
    } catch (const std::invalid_argument&) {
        return "?";
    }
}

} // namespace

std::string SheetJob::title() const {
    return utf8Of(sheetTitle(category, kanji));
}

std::string SheetJob::fileStem() const {
    std::string stem = "筆順プリント_" + utf8Of(category);
    if (!kanji.empty()) stem += "_" + utf8Of(kanji);
    return stem;
}

SheetJob prepareSheets(const std::string& category, const std::vector<std::string>& kanjiList,
                       const std::string& oneKanji, Step step) {
    SheetJob job;
    job.category = category;
    job.kanji = oneKanji;
    job.sheets = loadSheetKanji(oneKanji.empty() ? kanjiList : std::vector<std::string>{oneKanji}, step);
    std::vector<int> strokeCounts;
    for (const SheetKanji& k : job.sheets) strokeCounts.push_back(k.strokes.strokeCount);
    job.pageCount = paginate(strokeCounts).size();
    return job;
}

SheetJob prepareSheets(const PrintState& state, Step step) {
    std::vector<std::string> kanji;
    for (int n = 1; n <= state.kanjiCount; ++n) kanji.push_back(state.kanjiList[static_cast<std::size_t>(n)]);
    return prepareSheets(state.categoryName, kanji, state.wholeCategory ? std::string() : state.currentKanji, step);
}

namespace {

// Draws or renders the sheets in the window's typeface; 27 when they cannot be drawn.
template <typename Drawing>
auto inProgramTypeface(Step step, Drawing&& drawing) {
    const Typeface& typeface = Typeface::programTypeface();
    try {
        return drawing(SheetFont{typeface.filePath(), typeface.faceIndex()});
    } catch (const Failure&) {
        throw;
    } catch (const std::runtime_error& error) {
        fail(FailureCode::FILE_SYSTEM_ERROR, step, std::string("the sheets cannot be drawn: ") + error.what());
    }
}

} // namespace

std::string renderSheets(const SheetJob& job, Step step) {
    return inProgramTypeface(step, [&](const SheetFont& font) {
        return renderPracticeSheets(job.sheets, job.category, font, job.title());
    });
}

void printSheets(pages::DocumentPrinter& printer, const SheetJob& job, Step step) {
    printer.connect(step);
    const pages::PrintedDocument document{
        job.title(),
        [&](pages::PageCanvas& canvas) {
            inProgramTypeface(step, [&](const SheetFont& font) { drawPracticeSheets(canvas, job.sheets, job.category, font); });
        },
        [&] { return renderSheets(job, step); }};
    printer.printDocument(document, step);
}

} // namespace mojitan::print
