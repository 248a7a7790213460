#include "tools/curriculum/tracer_exceptions.h"

#include <algorithm>

namespace mojitan::curriculum {

const std::vector<TracerException>& tracerExceptions() {
    static const std::vector<TracerException> list{
    };
    return list;
}

bool isTracerException(const std::string& kanji, int stroke) {
    const auto& list = tracerExceptions();
    return std::any_of(list.begin(), list.end(),
                       [&](const TracerException& e) { return e.kanji == kanji && e.stroke == stroke; });
}

} // namespace mojitan::curriculum
