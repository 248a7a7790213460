#include "tools/curriculum/checks/judge_exceptions.h"

#include <algorithm>

namespace mojitan::curriculum {

const std::vector<JudgeException>& judgeExceptions() {
    // Each one is on build/data-sheets/judge-review.png (green ring: the judge's press at
    // KanjiVG's start, red: its release at KanjiVG's end).
    static const std::vector<JudgeException> list{
        // The typeface places the stroke apart from where one map of the whole kanji puts
        // KanjiVG's: the data starts on the glyph's own stroke (looked at on the sheet).
        {"耳", 6, "the typeface sets the long vertical further left than KanjiVG"},
        {"心", 3, "the typeface sets the top dot apart from KanjiVG's"},
        {"多", 1, "the typeface proportions the two 夕 apart from KanjiVG: every stroke lies aside"},
        {"血", 3, "the typeface's 皿 is lower and wider than KanjiVG's under its ノ"},
        {"次", 2, "冫's rising stroke starts further down-left in the typeface"},
        {"写", 1, "冖's left drop starts further left in the typeface"},
        {"勉", 9, "力's ㇆ starts further up in the typeface than the whole kanji's map puts it"},
        {"良", 2, "the typeface's 良 is narrower than KanjiVG's: the vertical's start lies aside"},
        {"良", 5, "the typeface's 良 is narrower than KanjiVG's: the sweep's start lies aside"},
        {"勢", 13, "力's ノ starts further up in the typeface"},
        {"貸", 2, "亻's vertical starts further up in the typeface"},
        {"処", 3, "夂's ㇏ starts further up the ノ in the typeface"},
        {"費", 7, "a fault left in the data: 貝's ㇕ starts on the end of 弗's sweep, left of its corner, and runs back up that ink a little"},
        // Opening runs back up another stroke that the data keeps.
        {"鳥", 3, "the ㇕'s opening shares the top-left corner with the ノ's end, which runs left along it"},
        {"署", 11, "日's ㇕ opens on the long ノ that crosses its top-left corner"},
    };
    return list;
}

bool isJudgeException(const std::string& kanji, int stroke) {
    const auto& list = judgeExceptions();
    return std::any_of(list.begin(), list.end(),
                       [&](const JudgeException& e) { return e.kanji == kanji && e.stroke == stroke; });
}

} // namespace mojitan::curriculum
