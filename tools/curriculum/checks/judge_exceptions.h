#pragma once
// The strokes the second judge (independent_judge.h) may fail at the press or by running
// back up another stroke, each reviewed by eye on build/data-sheets/judge-review.png and kept
// with its reason. Short by intent; the data test allows exactly these and asks for each one
// still to fail.
//
// Its release at KanjiVG's own end fails where the typeface draws a hook or a sweep longer,
// shorter or turned apart from KanjiVG's (子's hook, 右's sweep, 氵's rising stroke); the data
// follows the glyph there. Those are not listed one by one: their number is held to the
// count reviewed on the sheet.

#include <string>
#include <vector>

namespace mojitan::curriculum {

struct JudgeException {
    std::string kanji;  // UTF-8
    int stroke = 0;     // 1-based
    std::string reason;
};

const std::vector<JudgeException>& judgeExceptions();
// Strokes whose release at KanjiVG's end fails, as reviewed; more means a fit has changed.
constexpr int JUDGE_RELEASE_FAILS_REVIEWED = 88;
bool isJudgeException(const std::string& kanji, int stroke);

} // namespace mojitan::curriculum
