#include "tools/curriculum/checks/judge_exceptions.h"

#include <algorithm>

namespace mojitan::curriculum {

const std::vector<JudgeException>& judgeExceptions() {
    // Each one is on build/data-sheets/judge-review.png (green ring: the judge's press at
    // KanjiVG's start, red: its release at KanjiVG's end).
    static const std::vector<JudgeException> list{
    };
    return list;
}

bool isJudgeException(const std::string& kanji, int stroke) {
    const auto& list = judgeExceptions();
    return std::any_of(list.begin(), list.end(),
                       [&](const JudgeException& e) { return e.kanji == kanji && e.stroke == stroke; });
}

} // namespace mojitan::curriculum
