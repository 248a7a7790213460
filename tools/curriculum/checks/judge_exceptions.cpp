/*
 * Holds two fixed tables of strokes whose failure before the second judge is accepted, one for the
 * press and the opening run, one for the release, and answers whether a given stroke stands in
 * either. Both questions go through one linear search on the pair of kanji and stroke number, and
 * the reason in an entry is text for people that no lookup reads. The two tables never consult
 * each other, so a stroke that fails at both ends needs an entry in each. The quality summary and
 * its report ask these questions only about strokes that have already failed.
 */
#include "tools/curriculum/checks/judge_exceptions.h"

#include <algorithm>

namespace mojitan::curriculum {

// An entry moves a failing stroke from judgeFailsUnlisted to judgeFailsListed in summarizeQuality,
// and judgeMet asks for zero only in the former. The match says nothing of the kind of failure:
// 耳's stroke 6 is listed for its start, but a run back up a neighbour on that stroke would count
// as listed too. Stroke numbers are 1-based, so that entry answers for judged[5] of the kanji.
const std::vector<JudgeException>& judgeExceptions() {
    // Each one is on build/data-sheets/judge-review.png (green ring: the judge's press at
    // KanjiVG's start, red: its release at KanjiVG's end).
    static const std::vector<JudgeException> list{
        // The typeface places the stroke apart from where one map of the whole kanji puts
        // KanjiVG's: the data starts on the glyph's own stroke (looked at on the sheet).
        {"耳", 6, "the typeface sets the long vertical further left than KanjiVG"},
        {"心", 3, "the typeface sets the top dot apart from KanjiVG's"},
        {"多", 1, "the typeface proportions the two 夕 apart from KanjiVG: every stroke lies aside"},
        {"次", 2, "冫's rising stroke starts further down-left in the typeface"},
        {"写", 1, "冖's left drop starts further left in the typeface"},
        {"勉", 9, "力's ㇆ starts further up in the typeface than the whole kanji's map puts it"},
        {"良", 2, "the typeface's 良 is narrower than KanjiVG's: the vertical's start lies aside"},
        {"良", 5, "the typeface's 良 is narrower than KanjiVG's: the sweep's start lies aside"},
        {"勢", 13, "力's ノ starts further up in the typeface"},
        {"貸", 2, "亻's vertical starts further up in the typeface"},
        {"処", 3, "夂's ㇏ starts further up the ノ in the typeface"},
        // Opening runs back up another stroke that the data keeps.
        {"鳥", 3, "the ㇕'s opening shares the top-left corner with the ノ's end, which runs left along it"},
        {"署", 11, "日's ㇕ opens on the long ノ that crosses its top-left corner"},
    };
    // The table is built on the first call, once even when several threads make it together, and
    // lives until the program ends. Callers may therefore keep the reference, and nothing changes
    // the table after that first call.
    return list;
}

// Kept apart from judgeExceptions so that leave given at one end of a stroke does not cover the
// other. 多's stroke 1 and 貸's stroke 2 stand in both tables, while 多's strokes 3 and 4 stand only
// here: if one of those failed at its press, it would still count as unlisted and judgeMet would
// be false. An entry does not lower judgeReleaseFails, which counts listed and unlisted releases
// alike; it only keeps the stroke out of judgeReleaseFailsUnlisted.
const std::vector<JudgeException>& judgeReleaseExceptions() {
    // Each one is on build/data-sheets/judge-review.png (red ring: the judge's release) and on
    // its category's stroke-order sheet, where the data ends at the glyph's own tip.
    static const std::vector<JudgeException> list{
        {"内", 2, "冂's hook: the typeface turns the hook back up from higher on its stroke than KanjiVG: the judge's end stays at the stroke's foot"},
        {"別", 4, "刂's hook: the typeface turns the hook back up from higher on its stroke than KanjiVG: the judge's end stays at the stroke's foot"},
        {"栃", 8, "the ㇆ hook: the typeface turns the hook back up from higher on its stroke than KanjiVG: the judge's end stays at the stroke's foot"},
        {"寄", 10, "可's hook: the typeface turns the hook back up from higher on its stroke than KanjiVG: the judge's end stays at the stroke's foot"},
        {"寄", 11, "可's ㇕ hook: the typeface turns the hook back up from higher on its stroke than KanjiVG: the judge's end stays at the stroke's foot"},
        {"盛", 3, "成's ㇆ hook: the typeface turns the hook back up from higher on its stroke than KanjiVG: the judge's end stays at the stroke's foot"},
        {"城", 6, "成's ㇆ hook: the typeface turns the hook back up from higher on its stroke than KanjiVG: the judge's end stays at the stroke's foot"},
        {"蔵", 13, "戈's ㇂ hook: the typeface turns the hook back up from higher on its stroke than KanjiVG: the judge's end stays at the stroke's foot"},
        {"識", 17, "戈's ㇂ hook: the typeface turns the hook back up from higher on its stroke than KanjiVG: the judge's end stays at the stroke's foot"},
        {"池", 4, "the judge's end lies about 51 right of the glyph's tip, where the data ends: the typeface ends 也's hook apart from where the judge's maps put KanjiVG's"},
        {"器", 3, "the judge's end lies about 32 right and 21 below of the glyph's tip, where the data ends: the typeface ends the stroke apart from where the judge's maps put KanjiVG's"},
        {"陸", 2, "阝's ear: the typeface curls the ㇋'s end round, back against the vertical, further than the judge's walk follows"},
        {"階", 2, "阝's ear: the typeface curls the ㇋'s end round, back against the vertical, further than the judge's walk follows"},
        {"障", 2, "阝's ear: the typeface curls the ㇋'s end round, back against the vertical, further than the judge's walk follows"},
        {"陽", 2, "阝's ear: the typeface curls the ㇋'s end round, back against the vertical, further than the judge's walk follows"},
        {"降", 2, "阝's ear: the typeface curls the ㇋'s end round, back against the vertical, further than the judge's walk follows"},
        {"多", 1, "the typeface proportions the two 夕 apart from KanjiVG: every stroke lies aside"},
        {"多", 3, "the typeface proportions the two 夕 apart from KanjiVG: every stroke lies aside"},
        {"多", 4, "the typeface proportions the two 夕 apart from KanjiVG: every stroke lies aside"},
        {"導", 11, "the judge's end lies about 47 left and 21 below of the glyph's tip, where the data ends: the typeface ends the stroke apart from where the judge's maps put KanjiVG's"},
        {"血", 1, "the typeface's 皿 is lower and wider than KanjiVG's: the ノ ends on its top bar, where KanjiVG's ends at its corner"},
        {"努", 6, "力's hook: the typeface runs the hook on up-left farther than KanjiVG: the data ends at the hook's tip"},
        {"鳴", 11, "the judge's end lies about 32 left and 30 above of the glyph's tip, where the data ends: the typeface ends the stroke apart from where the judge's maps put KanjiVG's"},
        {"鳴", 12, "the judge's end lies about 53 left and 28 above of the glyph's tip, where the data ends: the typeface ends the stroke apart from where the judge's maps put KanjiVG's"},
        {"鳴", 13, "the judge's end lies about 58 left and 14 below of the glyph's tip, where the data ends: the typeface ends the stroke apart from where the judge's maps put KanjiVG's"},
        {"職", 5, "the judge's end lies about 35 left and 36 above of the glyph's tip, where the data ends: the typeface ends the stroke apart from where the judge's maps put KanjiVG's"},
        {"郵", 6, "the judge's end lies about 58 left and 32 above of the glyph's tip, where the data ends: the typeface ends the stroke apart from where the judge's maps put KanjiVG's"},
        {"非", 4, "非's rising stroke: the typeface draws it longer to the right than KanjiVG"},
        {"張", 9, "the judge's end lies about 46 left and 28 below of the glyph's tip, where the data ends: the typeface ends the stroke apart from where the judge's maps put KanjiVG's"},
        {"民", 3, "the judge's end lies about 63 left and 14 below of the glyph's tip, where the data ends: the typeface ends the stroke apart from where the judge's maps put KanjiVG's"},
        {"貧", 4, "the judge's end lies about 43 left of the glyph's tip, where the data ends: the typeface ends the stroke apart from where the judge's maps put KanjiVG's"},
        {"貸", 2, "the judge's end lies about 34 left and 27 below of the glyph's tip, where the data ends: the typeface ends the stroke apart from where the judge's maps put KanjiVG's"},
        {"部", 10, "the judge's end lies about 74 right and 10 below of the glyph's tip, where the data ends: the typeface ends the stroke apart from where the judge's maps put KanjiVG's"},
        {"愛", 8, "the judge's end lies about 56 right and 24 below of the glyph's tip, where the data ends: the typeface ends the stroke apart from where the judge's maps put KanjiVG's"},
        {"魚", 1, "the judge's end lies about 55 right and 34 above of the glyph's tip, where the data ends: the typeface ends the stroke apart from where the judge's maps put KanjiVG's"},
        {"臨", 8, "the judge's end lies about 45 right and 34 above of the glyph's tip, where the data ends: the typeface ends the stroke apart from where the judge's maps put KanjiVG's"},
    };
    // Built once and kept to the program's end like the press table, so the reference stays valid
    // for callers.
    return list;
}

namespace {

// The shared search behind both public questions. The kanji is compared byte by byte, so the
// caller must pass the same UTF-8 form as the table holds; the same character in another encoding
// would simply not be found.
bool listed(const std::vector<JudgeException>& list, const std::string& kanji, int stroke) {
    // Both parts must agree in one entry: 良 is listed with strokes 2 and 5, so 良 with stroke 3
    // gives false. The entries start at stroke 1, so a 0-based index passed by mistake would be
    // answered for the stroke before, and 0 is never found.
    return std::any_of(list.begin(), list.end(),
                       [&](const JudgeException& e) { return e.kanji == kanji && e.stroke == stroke; });
}

} // namespace

// Covers the press and the run back together, as summarizeQuality counts those two as one failure.
// It does not look at the stroke's figures, so true means only that a failure would be accepted,
// not that there is one.
bool isJudgeException(const std::string& kanji, int stroke) { return listed(judgeExceptions(), kanji, stroke); }

// Asked only about the release; a stroke listed just for its press gives false here, as 耳's stroke
// 6 does.
bool isJudgeReleaseException(const std::string& kanji, int stroke) {
    return listed(judgeReleaseExceptions(), kanji, stroke);
}

} // namespace mojitan::curriculum
