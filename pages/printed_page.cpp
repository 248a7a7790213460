// Laying out and rendering the printed page.
#include "pages/printed_page.h"

#include <algorithm>
#include <stdexcept>

#include "shared/files/cp932.h"
#include "pages/pdf_document.h"
#include "shared/screen/typeface.h"
#include "pages/print_face.h"

namespace mojitan::pages {

// An empty path is what marks the typeface as not given. Path and index are replaced together,
// since an index means something only within its own file.
void takeWindowTypefaceUnlessGiven(std::string& fontFile, int& faceIndex) {
    if (!fontFile.empty()) return;
    const Typeface& typeface = Typeface::programTypeface();
    fontFile = typeface.filePath();
    faceIndex = typeface.faceIndex();
}

std::string printJobTitle(std::string_view cp932JobName) {
    try {
        return cp932ToUtf8(cp932JobName);
    } catch (const std::invalid_argument&) {
        return "Mojitan";
    }
}

// The two limits work independently. For 100 columns and 60 lines on A4, the columns shrink to
// about 5.2 points and the lines to about 12.8. A count of zero or less keeps the default size and
// puts the grid's start at the middle of the page.
PageGeometry PageGeometry::forText(int lineCount, int columnCount) {
    PageGeometry g;
    const double usableWidth = A4_WIDTH - 2 * MARGIN, usableHeight = A4_HEIGHT - 2 * MARGIN;
    if (columnCount > 0) g.columnWidth = std::min(MAX_COLUMN_WIDTH, usableWidth / columnCount);
    if (lineCount > 0) g.linePitch = std::min(MAX_LINE_PITCH, usableHeight / lineCount);
    g.left = (A4_WIDTH - g.columnWidth * std::max(columnCount, 0)) / 2;
    g.top = (A4_HEIGHT - g.linePitch * std::max(lineCount, 0)) / 2;
    return g;
}

// Counts bytes per character just as showCellText advances, so the measured width matches what is
// drawn.
int columnsOf(const std::string& cp932Line) {
    int columns = 0;
    for (const Cp932Char& c : decodeCp932(cp932Line)) columns += c.bytes;
    return columns;
}

// The widest line sets one type size for the whole page. The page is left open for the caller to
// end.
void drawTextPage(PageCanvas& canvas, const std::vector<std::string>& lines, const PrintFace& face) {
    int columnCount = 0;
    for (const std::string& line : lines) columnCount = std::max(columnCount, columnsOf(line));
    const PageGeometry g = PageGeometry::forText(static_cast<int>(lines.size()), columnCount);
    const double em = g.emSize();
    // The baseline within a line's cell, as the screen places it in its character cells.
    const double baseline = face.baselineIn(em) + (g.linePitch - em) / 2;

    cairo_t* cr = canvas.page();
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (std::size_t row = 0; row < lines.size(); ++row)
        showCellText(cr, face, lines[row], g.left, g.top + static_cast<double>(row) * g.linePitch + baseline, em);
}

std::string renderPagePdf(const std::vector<std::string>& lines, const std::string& fontFile, int faceIndex,
                          const std::string& utf8Title) {
    const PrintFace& face = printFace(fontFile, faceIndex);
    PdfDocument document(utf8Title, "MojitanTeacher");
    drawTextPage(document, lines, face);
    return document.finish();
}

} // namespace mojitan::pages
