#pragma once
// One test of the lesson log as the tests write it: a date, the hour (minutes and seconds 0),
// the PC, the kanji in UTF-8, its strokes and the wrong ones.

#include <string>
#include <vector>

#include "shared/files/cp932.h"
#include "shared/records/result_log.h"

namespace mojitan::testing {

inline LoggedTest loggedTest(const LogDate& date, int hour, int pc, const std::string& utf8Kanji, int strokeCount,
                             std::vector<int> wrong, int unloggedBefore = 0) {
    LoggedTest test;
    test.date = date;
    test.time = {hour, 0, 0};
    test.pc = pc;
    test.kanji = toCp932(utf8Kanji);
    test.strokeCount = strokeCount;
    test.wrongStrokes = std::move(wrong);
    test.unloggedBefore = unloggedBefore;
    return test;
}

} // namespace mojitan::testing
