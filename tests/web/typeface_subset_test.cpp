// The web pages' typeface (the curriculum's face cut down to the characters the pages draw)
// draws exactly as the whole face: for every character it keeps, the same outline in font
// units (points, flags, contours), the same advance, and the same metrics and names the
// programs read. The programs scale and rasterize those outlines themselves, so equal
// outlines are equal pixels on every screen.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

struct Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    explicit Face(const char* file) {
        EXPECT_EQ(FT_Init_FreeType(&library), 0);
        EXPECT_EQ(FT_New_Face(library, file, 0, &face), 0) << file;
    }
    ~Face() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

std::u32string charactersOf(const char* file) {
    std::ifstream in(file, std::ios::binary);
    const std::string utf8((std::istreambuf_iterator<char>(in)), {});
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char b = static_cast<unsigned char>(utf8[i]);
        const int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? b : b & (0xFF >> (length + 1));
        for (int k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out += c;
        i += static_cast<std::size_t>(length);
    }
    return out;
}

TEST(WebTypeface, EveryKeptCharacterHasTheWholeFacesOutlineAndMetrics) {
    Face whole(MOJITAN_FULL_TYPEFACE), subset(MOJITAN_WEB_TYPEFACE);
    ASSERT_TRUE(whole.face && subset.face);
    EXPECT_STREQ(subset.face->family_name, whole.face->family_name);
    EXPECT_STREQ(subset.face->style_name, whole.face->style_name);
    EXPECT_EQ(subset.face->units_per_EM, whole.face->units_per_EM);
    const auto* os2Whole = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(whole.face, FT_SFNT_OS2));
    const auto* os2Subset = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(subset.face, FT_SFNT_OS2));
    ASSERT_TRUE(os2Whole && os2Subset);
    EXPECT_EQ(os2Subset->sTypoAscender, os2Whole->sTypoAscender);
    EXPECT_EQ(os2Subset->sTypoDescender, os2Whole->sTypoDescender);
    EXPECT_EQ(os2Subset->usWeightClass, os2Whole->usWeightClass);

    const std::u32string characters = charactersOf(MOJITAN_WEB_TYPEFACE_CHARACTERS);
    ASSERT_GT(characters.size(), 1000u);
    int differing = 0, missing = 0;
    for (const char32_t c : characters) {
        const FT_UInt wholeIndex = FT_Get_Char_Index(whole.face, c), subsetIndex = FT_Get_Char_Index(subset.face, c);
        if (wholeIndex == 0) continue;  // the whole face has no glyph for it either
        if (subsetIndex == 0) {
            ++missing;
            ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c) << " is missing from the subset";
            continue;
        }
        ASSERT_EQ(FT_Load_Glyph(whole.face, wholeIndex, FT_LOAD_NO_SCALE), 0);
        const FT_Outline a = whole.face->glyph->outline;
        const FT_Pos advanceA = whole.face->glyph->metrics.horiAdvance;
        std::string pointsA(reinterpret_cast<const char*>(a.points), sizeof(FT_Vector) * a.n_points);
        std::string tagsA(a.tags, static_cast<std::size_t>(a.n_points));
        std::string contoursA(reinterpret_cast<const char*>(a.contours), sizeof(short) * a.n_contours);
        ASSERT_EQ(FT_Load_Glyph(subset.face, subsetIndex, FT_LOAD_NO_SCALE), 0);
        const FT_Outline b = subset.face->glyph->outline;
        const bool same = a.n_points == b.n_points && a.n_contours == b.n_contours &&
                          advanceA == subset.face->glyph->metrics.horiAdvance &&
                          pointsA == std::string(reinterpret_cast<const char*>(b.points), sizeof(FT_Vector) * b.n_points) &&
                          tagsA == std::string(b.tags, static_cast<std::size_t>(b.n_points)) &&
                          contoursA == std::string(reinterpret_cast<const char*>(b.contours), sizeof(short) * b.n_contours);
        if (!same && differing++ < 10)
            ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c) << " is drawn otherwise by the subset";
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(missing, 0);
}

// What the screens draw besides the curriculum's kanji: the ideographic space between a mark
// and its text, the marks of the tries table and the arrows, punctuation (the teacher's
// "左クリック：最新"), ASCII, half-width kana.
TEST(WebTypeface, KeepsTheMarksSpacesAndPunctuationTheScreensDraw) {
    Face subset(MOJITAN_WEB_TYPEFACE);
    ASSERT_TRUE(subset.face);
    for (const char32_t c : std::u32string(U"　◎○×→↑↓←～！？「」、。ー：画回目番機印刷A9:ｱﾝ")) {
        SCOPED_TRACE(static_cast<unsigned>(c));
        EXPECT_NE(FT_Get_Char_Index(subset.face, c), 0u);
    }
}

} // namespace
