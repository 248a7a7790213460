#pragma once
// The contact sheet for reviewing the fit: the worst kanji's writing areas side by side.

#include <cstddef>
#include <filesystem>
#include <vector>

#include "shared/strokes/kanji_strokes.h"
#include "tools/curriculum/checks/quality.h"

namespace mojitan::curriculum {

// A PNG for review: for each kanji of `which` (indexes into qualities and loaded, e.g. those
// of worstKanji), in that order, a tile with the glyph, the painted band over it and the
// number of every stroke at its start point, under the kanji's figures; skeleton pixels the
// brush missed are red, paint off the ink orange. Tiles at `scale` of the window's pixels. qualities[i] belongs
// to loaded[i]; renders the glyphs on the calling thread. Throws std::runtime_error when the
// file cannot be written.
void writeContactSheet(const std::filesystem::path& file, const std::vector<KanjiQuality>& qualities,
                       const std::vector<KanjiStrokes>& loaded, const std::vector<std::size_t>& which,
                       int columns = 8, double scale = 0.5);

} // namespace mojitan::curriculum
