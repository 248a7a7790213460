#pragma once
// The window's typeface on paper: the face opened once per font file for cairo (so it is
// embedded in the PDF), and text laid into character cells as the screen lays it. A
// single-byte character takes one column and a double-byte character two, whatever the
// typeface's own advances: each glyph is centred in its cell, or narrowed into it when it is
// wider. The baseline stands where the screen puts it in its cells.

#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <string_view>

namespace mojitan::pages {

struct PrintFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    cairo_font_face_t* cairoFace = nullptr;
    double ascender = 0, descender = 0;  // font units, descender negative

    // The baseline below the top of a character cell of height em.
    double baselineIn(double em) const { return em * ascender / (ascender - descender); }
};

// The face at faceIndex of the font file, opened on first use and kept for the run (cairo may
// hold on to it past one document). Throws std::runtime_error when it cannot be opened.
PrintFace& printFace(const std::string& fontFile, int faceIndex);

// Draws a CP932 text into cells from (left, baseline), a double-byte cell em wide and a
// single-byte cell half of it, at font size em, in cr's current colour. Each glyph carries
// the text it stands for, so the page can be read back and searched. Returns the columns used.
int showCellText(cairo_t* cr, const PrintFace& face, std::string_view cp932Text, double left, double baseline,
                 double em);

} // namespace mojitan::pages
