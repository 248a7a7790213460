#pragma once
// The strokes the second judge (independent_judge.h) may fail at the press or by running
// back up another stroke, each reviewed by eye on build/data-sheets/judge-review.png and kept
// with its reason. Short by intent; the data test allows exactly these and asks for each one
// still to fail.
//
// Its release, at KanjiVG's own end carried on along the judge's own centre line, fails
// where the typeface turns a hook or a curl back further than that walk follows, or sets a
// stroke's end apart from where the judge's maps put KanjiVG's; the data follows the glyph
// there. Those are listed apart (judgeReleaseExceptions), each with its reason, and held one
// by one in the same way.

#include <string>
#include <vector>

namespace mojitan::curriculum {

struct JudgeException {
    std::string kanji;  // UTF-8
    int stroke = 0;     // 1-based
    std::string reason;
};

// Strokes whose press fails or that run back up another.
const std::vector<JudgeException>& judgeExceptions();
bool isJudgeException(const std::string& kanji, int stroke);
// Strokes whose release fails.
const std::vector<JudgeException>& judgeReleaseExceptions();
bool isJudgeReleaseException(const std::string& kanji, int stroke);

} // namespace mojitan::curriculum
