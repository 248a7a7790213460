#pragma once
// The model kanji exactly as the programs draw it: drawText at (200, 100), 20 × 20, in the
// program typeface, into a drawing surface of our own. Its ink is what the stroke data must
// lie on.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "shared/layout.h"


namespace mojitan::curriculum {

// Glyph coverage over the whole 800 × 600 drawing area; ink = coverage of 128 or more.
struct GlyphInk {
    std::vector<std::uint8_t> coverage;  // 800 × 600, row-major
    bool ink(int x, int y) const;        // false outside the area
};

// Draws the kanji (CP932, one double-byte character) white on black through Surface::drawText
// and keeps the coverage of every pixel. Uses Typeface::programTypeface(), whose glyph cache
// is not thread-safe: call it from one thread at a time.
// Throws std::invalid_argument when the text is not one double-byte character, and
// std::runtime_error when the typeface has no glyph for it (nothing would be drawn).
GlyphInk renderModelGlyph(const std::string& kanjiCp932);

// Whether the program typeface has a glyph of its own for the character (not the
// replacement box). Same thread rule as renderModelGlyph.
bool typefaceHasGlyph(char32_t codePoint);

// Renders the model glyph of each kanji (UTF-8) on the calling thread, in order, and hands
// it to one of `threads` workers through a short queue, so that only a few 800 × 600
// coverage maps exist at a time. A glyph that cannot be rendered goes to renderFailed, on the
// calling thread, and the others go on; if renderFailed throws, the workers finish what they
// have and the exception passes on.
void forEachModelGlyph(const std::vector<std::string>& kanjiUtf8, int threads,
                       const std::function<void(std::size_t index, const GlyphInk& glyph)>& work,
                       const std::function<void(std::size_t index, const std::exception& problem)>& renderFailed);

} // namespace mojitan::curriculum
