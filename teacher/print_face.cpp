// Opening the typeface of printed pages.
#include "teacher/print_face.h"

#include <cairo-ft.h>
#include FT_TRUETYPE_TABLES_H

#include <map>
#include <stdexcept>
#include <utility>

namespace mojitan::teacher {

// The reference stays valid for the run: a std::map does not move its entries when others are
// added.
PrintFace& printFace(const std::string& fontFile, int faceIndex) {
    static std::map<std::pair<std::string, int>, PrintFace> faces;
    auto [it, added] = faces.try_emplace({fontFile, faceIndex});
    PrintFace& f = it->second;
    if (!added) return f;
    // The empty entry is already in the map here, so a failure must erase it, or the next call
    // would return a face with null pointers. The library goes first, because erasing destroys f.
    if (FT_Init_FreeType(&f.library) != 0 || FT_New_Face(f.library, fontFile.c_str(), faceIndex, &f.face) != 0) {
        if (f.library) FT_Done_FreeType(f.library);
        faces.erase(it);
        throw std::runtime_error("cannot open the typeface file " + fontFile + " for printing");
    }
    FT_Select_Charmap(f.face, FT_ENCODING_UNICODE);
    // FreeType marks a missing OS/2 table with version 0xFFFF; a zero height is passed over too,
    // as the baseline is divided by it.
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

cairo_status_t appendToString(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace mojitan::teacher
