#pragma once
// What a practice sheet shows of one kanji, read from its stroke data file as the pupil
// program reads it: the strokes, then the example word and its reading.

#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "shared/strokes/kanji_strokes.h"

namespace mojitan::print {

using Step = std::source_location;

struct SheetKanji {
    std::string kanji;        // CP932, as in the kanji list
    KanjiStrokes strokes;
    std::string exampleWord;  // CP932
    std::string reading;      // CP932
};

// Loads one kanji; the failures are the loader's (a missing file, a file that ends before
// the reading: 54, too many strokes or points: 9). Closes the file in every case.
SheetKanji loadSheetKanji(std::string_view cp932Kanji, Step step = Step::current());

// Loads the kanji in their order.
std::vector<SheetKanji> loadSheetKanji(const std::vector<std::string>& cp932Kanji, Step step = Step::current());

} // namespace mojitan::print
