// The typeface on paper: the face for cairo and text in character cells.
#include "pages/print_face.h"

#include <cairo-ft.h>
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <map>
#include <stdexcept>

#include "shared/files/cp932.h"
#include "shared/screen/font_files.h"

namespace mojitan::pages {

namespace {

// Where a glyph's ink and advance lie, in ems.
struct GlyphSpan {
    double left = 0, right = 0, advance = 0;
};

// Measures in unscaled font units divided by the em, so one result serves every font size. The
// span covers both the ink and the advance: left is never above 0 and right never below the
// advance. A glyph that does not load gives an all-zero span.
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

// The text a glyph stands for.
std::string utf8Of(std::string_view cp932Character) {
    try {
        return cp932ToUtf8(cp932Character);
    } catch (const std::invalid_argument&) {
        return "\xEF\xBF\xBD";  // U+FFFD
    }
}

} // namespace

PrintFace& printFace(const std::string& fontFile, int faceIndex) {
    static std::map<std::pair<std::string, int>, PrintFace> faces;
    // The entry is made first and filled in place. A std::map never moves its elements, so
    // references handed out earlier stay valid as more faces are added.
    auto [it, added] = faces.try_emplace({fontFile, faceIndex});
    PrintFace& f = it->second;
    if (!added) return f;
    if (FT_Init_FreeType(&f.library) != 0 || openFontFace(f.library, fontFile, faceIndex, &f.face) != 0) {
        if (f.library) FT_Done_FreeType(f.library);
        // Without this the next call would find the empty entry and return it as an opened face.
        faces.erase(it);
        throw std::runtime_error("cannot open the typeface file " + fontFile + " for printing");
    }
    FT_Select_Charmap(f.face, FT_ENCODING_UNICODE);
    // FreeType marks a missing OS/2 table with version 0xFFFF. The height must also be positive,
    // because baselineIn divides by it; otherwise the face's own ascender and descender are used.
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f.face, FT_SFNT_OS2));
        os2 && os2->version != 0xFFFF && os2->sTypoAscender - os2->sTypoDescender > 0) {
        f.ascender = os2->sTypoAscender;
        f.descender = os2->sTypoDescender;
    } else {
        f.ascender = f.face->ascender;
        f.descender = f.face->descender;
    }
    f.cairoFace = cairo_ft_font_face_create_for_ft_face(f.face, 0);
    return f;
}

int showCellText(cairo_t* cr, const PrintFace& face, std::string_view text, double left, double baseline, double em) {
    const double columnWidth = em / 2;
    cairo_save(cr);
    cairo_set_font_face(cr, face.cairoFace);
    cairo_set_font_size(cr, em);
    int column = 0;
    std::size_t offset = 0;
    for (const Cp932Char& c : decodeCp932(text)) {
        const std::string_view bytes = text.substr(offset, static_cast<std::size_t>(c.bytes));
        offset += static_cast<std::size_t>(c.bytes);
        const double cellX = left + column * columnWidth;
        const double cellWidth = c.bytes * columnWidth;
        column += c.bytes;
        // Spaces have already advanced the column, so skipping them leaves a gap of the right
        // width with no glyph or text in it.
        if (c.codePoint == U' ' || c.codePoint == U'\u3000') continue;
        const FT_UInt index = FT_Get_Char_Index(face.face, c.codePoint);
        const GlyphSpan span = spanOf(face.face, index);
        double scaleX = 1, penX;
        // With em 12, a single-byte cell is 6 wide. A glyph spanning -0.1 to 0.7 em needs 9.6, so
        // scaleX is 0.625 and penX 0.75, which puts its span exactly on 0 to 6. A glyph that fits
        // is centred by its advance: 0.4 em is 4.8 wide and starts at 0.6.
        if ((span.right - span.left) * em > cellWidth) {
            scaleX = cellWidth / ((span.right - span.left) * em);
            penX = -span.left * em * scaleX;
        } else {
            penX = (cellWidth - span.advance * em) / 2;
        }
        const std::string utf8 = utf8Of(bytes);
        cairo_glyph_t glyph{index, 0, 0};
        // One cluster ties all the UTF-8 bytes of the character to the single glyph.
        cairo_text_cluster_t cluster{static_cast<int>(utf8.size()), 1};
        cairo_save(cr);
        // Moving before scaling keeps penX in page units; the scale then narrows the glyph about
        // its own origin and leaves its height alone.
        cairo_translate(cr, cellX + penX, baseline);
        cairo_scale(cr, scaleX, 1);
        cairo_show_text_glyphs(cr, utf8.data(), static_cast<int>(utf8.size()), &glyph, 1, &cluster, 1,
                               cairo_text_cluster_flags_t{});
        cairo_restore(cr);
    }
    cairo_restore(cr);
    return column;
}

} // namespace mojitan::pages
