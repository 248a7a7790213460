#include "tools/curriculum/checks/tracer_exceptions.h"

#include <algorithm>

namespace mojitan::curriculum {

const std::vector<TracerException>& tracerExceptions() {
    // Each one is on build/data-sheets/tracer-review.png (green ring: the tracer's press, red:
    // its release) and on its category's stroke-order sheet.
    // None for Klee One SemiBold at weight 700: every stroke passes. A face fitted with
    // --typeface may need some, each with its reason, e.g. {"送", 2, "…"}.
    static const std::vector<TracerException> list{};

    return list;
}

bool isTracerException(const std::string& kanji, int stroke) {
    const auto& list = tracerExceptions();
    return std::any_of(list.begin(), list.end(),
                       [&](const TracerException& e) { return e.kanji == kanji && e.stroke == stroke; });
}

} // namespace mojitan::curriculum
