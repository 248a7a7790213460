#pragma once
// What the curriculum generator knows of one kanji before fitting: its place in the grade
// table, the centrelines of its strokes in school order, and its example word.

#include <string>
#include <vector>

namespace mojitan::curriculum {

struct Point2 {
    double x = 0, y = 0;
};
using Polyline = std::vector<Point2>;

struct KanjiSource {
    std::string kanji;            // UTF-8, one character
    int grade = 0;                // 1–6
    int strokeCount = 0;          // from the character dictionary
    std::vector<Polyline> strokes;  // stroke centrelines in the 109 × 109 source box, densely sampled, in order
    std::string exampleWord;      // UTF-8
    std::string reading;          // UTF-8, hiragana
};

} // namespace mojitan::curriculum
