#pragma once
// The window's typeface: exactly the face the curriculum was fitted to (typeface_file.h),
// drawn at weight 700 (a lighter face is emboldened). Glyphs are rendered by FreeType into
// character cells of 9h × 18v (half-width) or 18h × 18v (full-width) pixels and cached per
// (character, cell width, h, v).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shared/screen/typeface_file.h"

namespace mojitan {

// Where a rule needs "the ink" of a glyph: the pixels covered half or more.
constexpr std::uint8_t INK_COVERAGE = 128;

// Coverage (0–255) of one character laid into its cell; left/top are the offset of the
// bitmap from the cell's top-left corner (may be negative or reach past the cell).
struct GlyphBitmap {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<std::uint8_t> coverage;  // width × height, row-major
};

class Typeface {
public:
    // The face named by the curriculum folder (the current folder, typeface_file.h) or by
    // chooseProgramTypeface, found through fontconfig and accepted only when its family and
    // style are the ones asked for. Opened on the first call. Throws std::runtime_error naming
    // the family, the style and, when known, the package to install when it is missing, or
    // when the curriculum's typeface file is bad.
    static Typeface& programTypeface();
    // Names the face before its first use, instead of the current folder's file (the
    // generator fits a curriculum to the face it is told). std::logic_error once another
    // face is open.
    static void chooseProgramTypeface(const TypefaceName& name);

    ~Typeface();
    Typeface(const Typeface&) = delete;
    Typeface& operator=(const Typeface&) = delete;

    const std::string& familyName() const;
    const std::string& styleName() const;
    TypefaceName name() const;
    // Font units by which every outline is widened and heightened (0 for a face of weight 700
    // or more), and the face's units per em.
    long emboldening() const;
    int unitsPerEm() const;
    const std::string& filePath() const;
    // The face's index in its file (a .ttc collection holds several).
    int faceIndex() const;

    // cellBytes is 1 for a half-width and 2 for a full-width character; h and v are 1 or
    // more (std::invalid_argument otherwise). The reference stays valid until the next call:
    // the cache is bounded and drops the glyphs used least recently. Not thread-safe.
    const GlyphBitmap& glyph(char32_t codePoint, int cellBytes, int h, int v);

private:
    struct Impl;
    explicit Typeface(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace mojitan
