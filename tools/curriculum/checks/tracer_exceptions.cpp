#include "tools/curriculum/checks/tracer_exceptions.h"

#include <algorithm>

namespace mojitan::curriculum {

const std::vector<TracerException>& tracerExceptions() {
    // Each one is on build/data-sheets/tracer-review.png (green ring: the tracer's press, red:
    // its release) and on its category's stroke-order sheet.
    static const std::vector<TracerException> list{
        // At weight 700 the glyph's strokes join where the tracer's tip search and the fit's
        // part by a few px; the data follows the glyph's ink (looked at on the sheets).
        {"送", 2, "丷's right stroke joins the bar: the data ends 41 from the tracer's release on it"},
        {"運", 11, "辶's ㇋ starts at the ink's top-left tip, 58 from the tracer's press at the zig's first corner"},
        // 辶's zigzag is tighter at weight 700: its first corner runs back over itself a little.
        {"近", 6, "辶's ㇋ runs back over its first corner for 10 px (KanjiVG's none)"},
        {"進", 10, "辶's ㇋ runs back over its first corner for 10 px (KanjiVG's none)"},
        {"速", 9, "辶's ㇋ runs back over its first corner for 11 px (KanjiVG's none)"},
        // The next stroke starts within the press limit of this one's start.
        {"激", 14, "the next stroke's start lies within 68 of this one's first point: a press there passes for this stroke"},
    };

    return list;
}

bool isTracerException(const std::string& kanji, int stroke) {
    const auto& list = tracerExceptions();
    return std::any_of(list.begin(), list.end(),
                       [&](const TracerException& e) { return e.kanji == kanji && e.stroke == stroke; });
}

} // namespace mojitan::curriculum
