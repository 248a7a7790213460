#include "shared/screen/font_files.h"

#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <system_error>

// The page has no font service: the typeface's file lies in the folder /fonts of the page's
// files (web/CMakeLists.txt packs it there). A face is taken when FreeType's own family and
// style names are the ones asked for, never a substitute.

namespace mojitan {

namespace {

constexpr const char* FONT_FOLDER = "/fonts";

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

} // namespace

std::optional<FontFile> findFontFile(const std::string& family, const std::string& style) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) throw std::runtime_error("FreeType cannot be initialised");
    std::optional<FontFile> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(FONT_FOLDER, error)) {
        if (found) break;
        if (!entry.is_regular_file(error)) continue;
        const std::string path = entry.path().string();
        FT_Face face = nullptr;
        if (FT_New_Face(library, path.c_str(), -1, &face) != 0) continue;
        const long faces = face->num_faces;
        FT_Done_Face(face);
        for (long index = 0; index < faces && !found; ++index) {
            if (FT_New_Face(library, path.c_str(), index, &face) != 0) continue;
            if (face->family_name && face->style_name && sameIgnoringCase(face->family_name, family) &&
                sameIgnoringCase(face->style_name, style))
                found = FontFile{family, path, static_cast<int>(index)};
            FT_Done_Face(face);
        }
    }
    FT_Done_FreeType(library);
    return found;
}

FT_Error openFontFace(FT_Library library, const std::string& utf8Path, int index, FT_Face* face) {
    return FT_New_Face(library, utf8Path.c_str(), index, face);
}

} // namespace mojitan
