#pragma once
// Stroke-order sheets, for review by eye and by a teacher: every kanji of a category as its
// model glyph with each stroke of its data drawn over it as a coloured line, a dot at the
// stroke's first point (where the pupil presses), its number beside the dot and an arrowhead
// at its last point (where the pupil releases).

#include <filesystem>
#include <string>
#include <vector>

#include "shared/strokes/kanji_strokes.h"
#include "tools/curriculum/checks/stroke_tracer.h"

namespace mojitan::curriculum {

struct SheetKanji {
    std::string kanji;  // UTF-8
    const KanjiStrokes* loaded = nullptr;
    // When given: the tracer's press (green ring) and release (red ring) of each stroke, and
    // the strokes to point out (their numbers boxed); for review sheets of the tracer.
    const std::vector<TracerPoints>* tracer = nullptr;
    std::vector<int> marked;
};

// Renders each glyph on the calling thread (the typeface is not thread-safe). Tiles are the
// writing area at `scale`, `columns` to a row, under a title line. Throws std::runtime_error
// when the file cannot be written.
void writeStrokeOrderSheet(const std::filesystem::path& file, const std::string& title,
                           const std::vector<SheetKanji>& kanji, int columns = 10, double scale = 0.5);

} // namespace mojitan::curriculum
