#pragma once
// The practice sheets of a list of kanji as one PDF document: A4 portrait pages in the
// window's typeface, embedded, laid out as sheet_layout.h describes.

#include <string>
#include <string_view>
#include <vector>

#include "pages/page_canvas.h"
#include "print/sheet_kanji.h"

namespace mojitan::print {

// The typeface the sheet is drawn in: a font file and the face's index in it.
struct SheetFont {
    std::string file;
    int faceIndex = 0;
};

// The document's title: "筆順プリント" and the category, and the kanji when it is one.
std::string sheetTitle(std::string_view cp932Category, const std::string& cp932Kanji = {});

// Draws the sheets on the canvas from its current page, the kanji in their order; every
// page's header names the category. Throws std::runtime_error when the font cannot be opened.
void drawPracticeSheets(pages::PageCanvas& canvas, const std::vector<SheetKanji>& kanji,
                        std::string_view cp932Category, const SheetFont& font);

// The PDF of the sheets as drawPracticeSheets draws them. Throws std::runtime_error when the
// font cannot be opened or cairo fails.
std::string renderPracticeSheets(const std::vector<SheetKanji>& kanji, std::string_view cp932Category,
                                 const SheetFont& font, const std::string& utf8Title);

} // namespace mojitan::print
