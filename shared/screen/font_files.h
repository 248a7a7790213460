#pragma once
// Finding a typeface's file by family and style, and opening a face of it: the part of the
// typeface that differs between Linux (fontconfig; file names are bytes) and Windows (the
// program's own fonts folder, then the system's font list; file names are UTF-16).

#include <ft2build.h>
#include FT_FREETYPE_H

#include <optional>
#include <string>

namespace mojitan {

struct FontFile {
    std::string family;
    std::string path;  // UTF-8
    int index = 0;     // the face's index in a collection (.ttc)
};

// The file of exactly this family and style (letter case aside), or nothing: never a
// substitute, since the stroke data only lies on the face it was fitted to.
std::optional<FontFile> findFontFile(const std::string& family, const std::string& style);

// FT_New_Face for a UTF-8 path.
FT_Error openFontFace(FT_Library library, const std::string& utf8Path, int index, FT_Face* face);

} // namespace mojitan
