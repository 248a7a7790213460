#pragma once
// The printed report: A4 pages in the curriculum's typeface (embedded in a PDF), drawn with
// cairo on a PDF's pages or a printer's. In order: the title and range; per kanji its figures and a bar for each stroke with
// the number of PCs that missed it; the class's most-missed strokes, each drawn as the kanji
// with that stroke in red; what each PC tested; the PCs without a test; the notes. Further
// pages follow when the figures do not fit on one.

#include <string>

#include "pages/page_canvas.h"
#include "report/class_figures.h"

namespace mojitan::report {

struct PageFont {
    std::string file;
    int faceIndex = 0;
};

// Throws std::runtime_error when the font cannot be opened or cairo fails. The pictures of
// the most-missed strokes come from the stroke data in the current folder; a kanji without
// stroke data gets an empty frame and a note on the page.
std::string renderReportPdf(const ClassFigures& figures, const PageFont& font);

// The same pages drawn on the canvas from its current page.
void drawReportPages(pages::PageCanvas& canvas, const ClassFigures& figures, const PageFont& font);

} // namespace mojitan::report
