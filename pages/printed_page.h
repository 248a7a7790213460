#pragma once
// One A4 page of text lines laid out as a fixed grid and drawn with cairo, in the window's
// typeface (embedded in a PDF), on a PDF page or a printer's. A single-byte character takes one column and a double-byte
// character two, whatever the typeface's own advances: each glyph is centred in its cell, or
// narrowed into it when it is wider, so the marks stand under the stroke numbers.

#include <string>
#include <string_view>
#include <vector>

#include "pages/page_canvas.h"
#include "pages/pdf_document.h"
#include "pages/print_face.h"

namespace mojitan::pages {

// Sizes in PDF points (1/72 inch).
struct PageGeometry {
    static constexpr double A4_WIDTH = PdfDocument::A4_WIDTH, A4_HEIGHT = PdfDocument::A4_HEIGHT;
    static constexpr double MARGIN = 36.0;            // half an inch all round, inside any printer's reach
    static constexpr double MAX_COLUMN_WIDTH = 6.3;   // 80 columns in 504 pt
    static constexpr double MAX_LINE_PITCH = 15.0;    // 51 lines in 765 pt

    double columnWidth = MAX_COLUMN_WIDTH;
    double linePitch = MAX_LINE_PITCH;
    double left = 0, top = 0;                          // top-left of the grid's first cell
    double emSize() const { return 2 * columnWidth; }  // a double-byte character's cell

    // As large as the limits allow and still fitting every line and column on the page,
    // centred on it.
    static PageGeometry forText(int lineCount, int columnCount);
};

// The printers' typeface for a page of lines: the font file and face they were given, or,
// given none, the window's typeface (looked up as the screen looks it up), kept in them.
void takeWindowTypefaceUnlessGiven(std::string& fontFile, int& faceIndex);

// A job's name for the print service: the CP932 name in UTF-8, "Mojitan" where it does not
// decode.
std::string printJobTitle(std::string_view cp932JobName);

// The width of a CP932 line in columns.
int columnsOf(const std::string& cp932Line);

// Draws the lines on the canvas's current page with the face.
void drawTextPage(PageCanvas& canvas, const std::vector<std::string>& cp932Lines, const PrintFace& face);

// The PDF document of one page holding the lines, drawn with the face at faceIndex of the
// font file, with the title in its metadata. Throws std::runtime_error when the font cannot
// be opened or cairo fails.
std::string renderPagePdf(const std::vector<std::string>& cp932Lines, const std::string& fontFile, int faceIndex,
                          const std::string& utf8Title = {});

} // namespace mojitan::pages
