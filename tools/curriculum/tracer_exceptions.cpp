/*
 * Keeps a fixed table of single strokes, each with a written reason why typeface and KanjiVG
 * disagree there, and answers whether a given stroke is in it. The lookup reads the table through
 * the same accessor that other callers can use, so both see the same entries.
 */
#include "tools/curriculum/tracer_exceptions.h"

#include <algorithm>

namespace mojitan::curriculum {

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid and callers need no copy.
const std::vector<TracerException>& tracerExceptions() {
    // Each one is on build/data-sheets/tracer-review.png (green ring: the tracer's press, red:
    // its release) and on its category's stroke-order sheet.
    static const std::vector<TracerException> list{
        {"台", 1, "厶's corner is sharper in the typeface than in KanjiVG: its legs run within 3 px for 10 px"},
        {"近", 6, "辶's zigzag turns more sharply in the typeface than in KanjiVG: its legs run close together"},
        {"追", 8, "辶's zigzag turns more sharply in the typeface than in KanjiVG: its legs run close together"},
        {"型", 6, "the hook of 刂 turns back almost straight up in the typeface"},
        {"親", 4, "the typeface ends 立's dot-stroke 41 px from where KanjiVG's end is carried (tracer 40)"},
        {"泳", 6, "the typeface starts 永's stroke 49 px from where KanjiVG's start is carried (tracer 48)"},
        {"俵", 10, "衣's sweep starts on the crossing in the typeface, 51 px from KanjiVG's start"},
        {"愛", 1, "the typeface's top ノ runs 55 px farther right than KanjiVG's mapped start: the data starts at the glyph's"},
        {"都", 6, "者 is laid out differently in the typeface: KanjiVG's stroke is mapped onto the neighbouring stroke"},
        {"察", 5, "祭's ㇇ stands higher in the typeface: KanjiVG's start is mapped 120 px from the glyph's"},
        {"勢", 13, "丸's stroke is laid out differently in the typeface: KanjiVG's start is mapped onto 土"},
        {"郵", 8, "垂's horizontals are spaced differently in the typeface: KanjiVG's stroke is mapped onto the one above"},
    };
    return list;
}

// Both kanji and stroke number must match: ("都", 6) gives true, ("都", 5) false. Strokes count from
// 1, and an unlisted kanji or an empty string simply gives false.
bool isTracerException(const std::string& kanji, int stroke) {
    const auto& list = tracerExceptions();
    // The text is compared exactly, without normalisation, so a variant form of a listed character
    // does not match.
    return std::any_of(list.begin(), list.end(),
                       [&](const TracerException& e) { return e.kanji == kanji && e.stroke == stroke; });
}

} // namespace mojitan::curriculum
