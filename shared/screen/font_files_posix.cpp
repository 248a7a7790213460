#include "shared/screen/font_files.h"

#include <fontconfig/fontconfig.h>

#include <stdexcept>

namespace mojitan {

// Asks fontconfig for a family, and believes the answer only when it really is that
// family: fontconfig always answers something (DejaVu Sans for a face it does not know).
std::optional<FontFile> findFontFile(const std::string& familyName, const std::string& styleName) {
    if (!FcInit()) throw std::runtime_error("fontconfig cannot be initialised");
    const auto* family = reinterpret_cast<const FcChar8*>(familyName.c_str());
    const auto* style = reinterpret_cast<const FcChar8*>(styleName.c_str());
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, family);
    FcPatternAddString(pattern, FC_STYLE, style);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return std::nullopt;

    std::optional<FontFile> found;
    bool familyMatches = false;
    FcChar8* value = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &value) == FcResultMatch; ++i)
        if (FcStrCmpIgnoreCase(value, family) == 0) familyMatches = true;
    // The matched face must carry the style asked for (not the Regular of the family).
    bool styleMatches = false;
    for (int i = 0; FcPatternGetString(match, FC_STYLE, i, &value) == FcResultMatch; ++i)
        if (FcStrCmpIgnoreCase(value, style) == 0) styleMatches = true;
    FcChar8* file = nullptr;
    int index = 0;
    if (familyMatches && styleMatches && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        found = FontFile{familyName, reinterpret_cast<const char*>(file), index};
    }
    FcPatternDestroy(match);
    return found;
}

FT_Error openFontFace(FT_Library library, const std::string& utf8Path, int index, FT_Face* face) {
    return FT_New_Face(library, utf8Path.c_str(), index, face);
}

} // namespace mojitan
