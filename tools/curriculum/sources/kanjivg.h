#pragma once
// Stroke order and centrelines from KanjiVG: one SVG per kanji (dist/main/<code point>.svg,
// five lower-case hex digits), one path per stroke, in the order schools teach, ids
// "kvg:<code>-s1", "-s2", …, in a 109 × 109 box.

#include <filesystem>
#include <string>
#include <vector>

#include "tools/curriculum/sources/kanji_source.h"

namespace mojitan::curriculum {

constexpr double KANJIVG_BOX = 109.0;

std::filesystem::path kanjiVgFile(const std::filesystem::path& packageDir, char32_t kanji);

struct KanjiVgStrokes {
    bool ok = false;
    std::string problem;            // when !ok: why the file cannot be used
    std::vector<Polyline> strokes;  // densely sampled, in order
};

// Reads the strokes of one kanji. Never throws for a bad or missing file: the problem is
// returned, so one broken kanji leaves the others alone.
KanjiVgStrokes readKanjiVgStrokes(const std::filesystem::path& packageDir, char32_t kanji);
// The same from SVG text already in memory (name is used in messages).
KanjiVgStrokes parseKanjiVgSvg(const std::string& svgText, char32_t kanji);

} // namespace mojitan::curriculum
