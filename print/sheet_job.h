#pragma once
// The sheets asked for, from the choice to the paper or the file: the kanji loaded (so their
// count of pages is known before anything is printed), the document rendered in the
// window's typeface, printed on the default printer or written to a file.

#include <cstddef>
#include <string>
#include <vector>

#include "pages/document_printer.h"
#include "print/print_state.h"
#include "print/sheet_kanji.h"

namespace mojitan::print {

struct SheetJob {
    std::string category;  // CP932
    std::string kanji;     // CP932: the one kanji, or empty for the whole category
    std::vector<SheetKanji> sheets;
    std::size_t pageCount = 0;

    // The document's title and the job's name, UTF-8.
    std::string title() const;
    // The name a file of these sheets is given, without ".pdf", UTF-8.
    std::string fileStem() const;
};

// The kanji of the category, all of them or the one kanji, loaded from their stroke data.
SheetJob prepareSheets(const std::string& cp932Category, const std::vector<std::string>& cp932Kanji,
                       const std::string& cp932OneKanji, Step step = Step::current());
// The same for the choice made on the selection screens.
SheetJob prepareSheets(const PrintState& state, Step step = Step::current());

// The PDF of the sheets in the window's typeface; 27 when it cannot be drawn.
std::string renderSheets(const SheetJob& job, Step step = Step::current());

// Renders the sheets and prints them as one job on the default printer: 72 without one (found
// before anything is drawn), 27 for a refused job.
void printSheets(pages::DocumentPrinter& printer, const SheetJob& job, Step step = Step::current());

} // namespace mojitan::print
