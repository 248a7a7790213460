// Laying out and rendering the printed page.
#include "teacher/printed_page.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "shared/files/cp932.h"
#include "teacher/print_face.h"

namespace mojitan::teacher {

namespace {

// Where a glyph's ink and advance lie, in ems.
struct GlyphSpan {
    double left = 0, right = 0, advance = 0;
};

// Unscaled loading gives font units, divided here by the units per em. The span always includes
// the origin and the advance: with 1000 units per em, an advance of 500 and ink from -20 to 520,
// left is -0.02 and right 0.52. A glyph that fails to load gives all zeros.
GlyphSpan spanOf(FT_Face face, FT_UInt index) {
    GlyphSpan span;
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE) != 0) return span;
    const double em = face->units_per_EM;
    span.advance = static_cast<double>(face->glyph->metrics.horiAdvance) / em;
    span.right = span.advance;
    if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE && face->glyph->outline.n_points > 0) {
        FT_BBox box;
        FT_Outline_Get_CBox(&face->glyph->outline, &box);
        span.left = std::min(0.0, static_cast<double>(box.xMin) / em);
        span.right = std::max(span.advance, static_cast<double>(box.xMax) / em);
    }
    return span;
}

// The text a glyph stands for, so the page can be read back and searched.
std::string utf8Of(std::string_view cp932Character) {
    // A character that cannot be converted costs only its searchable text; its glyph is still
    // drawn.
    try {
        return cp932ToUtf8(cp932Character);
    } catch (const std::invalid_argument&) {
        return "\xEF\xBF\xBD";  // U+FFFD
    }
}

} // namespace

// Shrinks columns and lines only as far as the usable area demands, then centres the block on the
// page. A count of 0 skips its division and keeps the default size.
PageGeometry PageGeometry::forText(int lineCount, int columnCount) {
    PageGeometry g;
    const double usableWidth = A4_WIDTH - 2 * MARGIN, usableHeight = A4_HEIGHT - 2 * MARGIN;
    if (columnCount > 0) g.columnWidth = std::min(MAX_COLUMN_WIDTH, usableWidth / columnCount);
    if (lineCount > 0) g.linePitch = std::min(MAX_LINE_PITCH, usableHeight / lineCount);
    g.left = (A4_WIDTH - g.columnWidth * std::max(columnCount, 0)) / 2;
    g.top = (A4_HEIGHT - g.linePitch * std::max(lineCount, 0)) / 2;
    return g;
}

// A character is as many columns wide as it has CP932 bytes: a kanji followed by "A" gives 2 + 1 =
// 3.
int columnsOf(const std::string& cp932Line) {
    int columns = 0;
    for (const Cp932Char& c : decodeCp932(cp932Line)) columns += c.bytes;
    return columns;
}

std::string renderPagePdf(const std::vector<std::string>& lines, const std::string& fontFile, int faceIndex,
                          const std::string& utf8Title) {
    // Opened before any cairo object exists, so a missing typeface throws with nothing to release.
    PrintFace& face = printFace(fontFile, faceIndex);
    int columnCount = 0;
    for (const std::string& line : lines) columnCount = std::max(columnCount, columnsOf(line));
    const PageGeometry g = PageGeometry::forText(static_cast<int>(lines.size()), columnCount);
    const double em = g.emSize();
    // The baseline within a line's cell, as the screen places it in its character cells.
    const double baseline = em * face.ascender / (face.ascender - face.descender) + (g.linePitch - em) / 2;

    // cairo writes into this string through appendToString until the surface is finished, so it
    // has to outlive the surface.
    std::string pdf;
    cairo_surface_t* surface =
        cairo_pdf_surface_create_for_stream(appendToString, &pdf, PageGeometry::A4_WIDTH, PageGeometry::A4_HEIGHT);
    if (!utf8Title.empty()) cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, utf8Title.c_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "MojitanTeacher");
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_font_face(cr, face.cairoFace);
    cairo_set_font_size(cr, em);

    for (std::size_t row = 0; row < lines.size(); ++row) {
        int column = 0;
        std::size_t offset = 0;
        // With ascender 880, descender -120, an em of 10 and a line pitch of 14, the baseline lies
        // 8.8 + 2 = 10.8 points below the top of the row.
        const double y = g.top + static_cast<double>(row) * g.linePitch + baseline;
        for (const Cp932Char& c : decodeCp932(lines[row])) {
            const std::string_view bytes = std::string_view(lines[row]).substr(offset, static_cast<std::size_t>(c.bytes));
            offset += static_cast<std::size_t>(c.bytes);
            const double cellX = g.left + column * g.columnWidth;
            const double cellWidth = c.bytes * g.columnWidth;
            // Advanced before blanks are skipped, so that a blank still takes up its columns.
            column += c.bytes;
            if (c.codePoint == U' ' || c.codePoint == U'\u3000') continue;
            const FT_UInt index = FT_Get_Char_Index(face.face, c.codePoint);
            const GlyphSpan span = spanOf(face.face, index);
            double scaleX = 1, penX;
            // Ink wider than its cell is squeezed horizontally: a span of 0.54 em at size 20 is
            // 10.8 points, so a 10-point cell gives scaleX 0.926. The pen then moves right by the
            // scaled overhang, which puts the leftmost ink on the cell's edge.
            if ((span.right - span.left) * em > cellWidth) {
                scaleX = cellWidth / ((span.right - span.left) * em);
                penX = -span.left * em * scaleX;
            } else {
                // A glyph that fits keeps its shape and is centred by its advance.
                penX = (cellWidth - span.advance * em) / 2;
            }
            const std::string utf8 = utf8Of(bytes);
            cairo_glyph_t glyph{index, 0, 0};
            // One cluster ties all the UTF-8 bytes of the character to its single glyph, which is
            // what makes the text searchable.
            cairo_text_cluster_t cluster{static_cast<int>(utf8.size()), 1};
            cairo_save(cr);
            // Moved before scaling, so the squeeze applies to the glyph and not to its position.
            cairo_translate(cr, cellX + penX, y);
            cairo_scale(cr, scaleX, 1);
            cairo_show_text_glyphs(cr, utf8.data(), static_cast<int>(utf8.size()), &glyph, 1, &cluster, 1,
                                   cairo_text_cluster_flags_t{});
            cairo_restore(cr);
        }
    }
    cairo_show_page(cr);
    // A cairo context keeps its first error, so one check after all the drawing covers every call.
    // It is read before the context is destroyed.
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    // Finishing writes out the rest of the PDF, so the surface's status counts only afterwards.
    // Both objects are released before either throw.
    cairo_surface_finish(surface);
    const cairo_status_t surfaceStatus = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error(cairo_status_to_string(status));
    if (surfaceStatus != CAIRO_STATUS_SUCCESS) throw std::runtime_error(cairo_status_to_string(surfaceStatus));
    return pdf;
}

} // namespace mojitan::teacher
