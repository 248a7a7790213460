#pragma once
// The strokes whose glyph in the program typeface really differs from KanjiVG's stroke, so
// that a tracer starting or ending where KanjiVG does cannot pass: reviewed one by one on
// the stroke-order sheets. Short by intent; the data test allows exactly these.

#include <string>
#include <vector>

namespace mojitan::curriculum {

struct TracerException {
    std::string kanji;  // UTF-8
    int stroke = 0;     // 1-based
    std::string reason;
};

const std::vector<TracerException>& tracerExceptions();
bool isTracerException(const std::string& kanji, int stroke);

} // namespace mojitan::curriculum
