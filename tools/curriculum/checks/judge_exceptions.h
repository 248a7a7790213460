#pragma once
// The strokes the second judge (independent_judge.h) may fail, each reviewed by eye on
// build/data-sheets/judge-review.png and kept with its reason. Short by intent; the data
// test allows exactly these and asks for each one still to fail.

#include <string>
#include <vector>

namespace mojitan::curriculum {

struct JudgeException {
    std::string kanji;  // UTF-8
    int stroke = 0;     // 1-based
    std::string reason;
};

const std::vector<JudgeException>& judgeExceptions();
bool isJudgeException(const std::string& kanji, int stroke);

} // namespace mojitan::curriculum
