#pragma once
// The typeface of printed pages: one FreeType face per font file and face index, opened once
// and kept for the run (cairo may hold on to a font face past one page), with the cairo face
// made from it and the ascender and descender the screen places its cells by.

#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

namespace mojitan::teacher {

struct PrintFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    cairo_font_face_t* cairoFace = nullptr;
    double ascender = 0, descender = 0;  // font units, descender negative
};

// Throws std::runtime_error when the font file cannot be opened.
PrintFace& printFace(const std::string& fontFile, int faceIndex);

// A cairo write function that appends the PDF's bytes to the std::string at closure.
cairo_status_t appendToString(void* closure, const unsigned char* data, unsigned int length);

} // namespace mojitan::teacher
