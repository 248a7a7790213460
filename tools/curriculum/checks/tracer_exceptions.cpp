#include "tools/curriculum/checks/tracer_exceptions.h"

#include <algorithm>

namespace mojitan::curriculum {

const std::vector<TracerException>& tracerExceptions() {
    // Each one is on build/data-sheets/tracer-review.png (green ring: the tracer's press, red:
    // its release) and on its category's stroke-order sheet.
    static const std::vector<TracerException> list{
        // The typeface's stroke differs from KanjiVG's.
        {"台", 1, "厶's corner is sharper in the typeface than in KanjiVG: its legs run within 3 px for 13 px"},
    };

    return list;
}

bool isTracerException(const std::string& kanji, int stroke) {
    const auto& list = tracerExceptions();
    return std::any_of(list.begin(), list.end(),
                       [&](const TracerException& e) { return e.kanji == kanji && e.stroke == stroke; });
}

} // namespace mojitan::curriculum
