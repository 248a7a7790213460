// The two judging rules on small stroke data made here: each case a kanji of a few strokes,
// the stroke asked, the pointer readings from press to release, and what each rule says.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/judging/wobble_tracer.h"

namespace mojitan::pupil::testing {
namespace {

using Points = std::vector<StrokePoint>;

KanjiStrokes kanjiOf(const std::vector<Points>& strokes) {
    KanjiStrokes kanji;
    kanji.strokeCount = static_cast<int>(strokes.size());
    for (int s = 1; s <= kanji.strokeCount; ++s) {
        const Points& points = strokes[static_cast<std::size_t>(s - 1)];
        for (int j = 1; j <= static_cast<int>(points.size()); ++j) kanji.point(s, j) = points[static_cast<std::size_t>(j - 1)];
        kanji.point(s, static_cast<int>(points.size()) + 1).x = END_OF_STROKE;
        kanji.endPoint(s) = points.back();
    }
    return kanji;
}

// Two upright strokes 40 apart, both from y = 200 to y = 300: their starts and ends are
// within the default rule's limits of each other.
const std::vector<Points> TWO_UPRIGHTS = {{{300, 200}, {300, 300}}, {{340, 200}, {340, 300}}};
// Two strokes from the same start to the same end, one right then down (㇕), one down then
// right: only the way between tells them apart.
const std::vector<Points> SAME_ENDS = {{{300, 200}, {380, 200}, {380, 280}}, {{300, 200}, {300, 280}, {380, 280}}};
// A short bar 40 long and a dab shorter than the brush.
const std::vector<Points> SHORT_ONES = {{{300, 200}, {340, 200}}, {{400, 200}, {405, 203}}};

struct Case {
    const char* what;
    const std::vector<Points>& kanji;
    int asked;
    Points readings;
    Verdict part, strict;
};

const Case CASES[] = {
    {"traced as taught", TWO_UPRIGHTS, 1, {{300, 200}, {300, 250}, {300, 300}}, Verdict::PASSED, Verdict::PASSED},
    {"only press and release read, along the stroke", TWO_UPRIGHTS, 1, {{302, 203}, {299, 296}}, Verdict::PASSED,
     Verdict::PASSED},
    {"press 67 away, the default limit still holds", TWO_UPRIGHTS, 1, {{267, 166}, {300, 250}, {300, 300}},
     Verdict::PASSED, Verdict::PASSED},
    {"press 68 away", TWO_UPRIGHTS, 1, {{268, 164}, {300, 300}}, Verdict::PRESS_REFUSED, Verdict::PRESS_REFUSED},
    {"the later stroke traced in place of the earlier", TWO_UPRIGHTS, 1, {{340, 200}, {340, 250}, {340, 300}},
     Verdict::PASSED, Verdict::PRESS_REFUSED},
    {"press between the two starts, nearer the later by less than the margin", TWO_UPRIGHTS, 1,
     {{330, 200}, {300, 210}, {300, 300}}, Verdict::PASSED, Verdict::PASSED},
    {"press nearer the later start by more than the margin", TWO_UPRIGHTS, 1, {{335, 200}, {300, 210}, {300, 300}},
     Verdict::PASSED, Verdict::PRESS_REFUSED},
    {"release at the later stroke's end", TWO_UPRIGHTS, 1, {{300, 200}, {300, 290}, {340, 300}}, Verdict::PASSED,
     Verdict::RELEASE_REFUSED},
    {"a traced stroke is no rival: the earlier traced in place of the later", TWO_UPRIGHTS, 2,
     {{300, 200}, {300, 250}, {300, 300}}, Verdict::PASSED, Verdict::RELEASE_REFUSED},
    {"a drag by way of a bow far off the stroke", TWO_UPRIGHTS, 1, {{300, 200}, {400, 250}, {300, 300}},
     Verdict::PASSED, Verdict::RELEASE_REFUSED},
    {"same ends: the stroke asked, along its course", SAME_ENDS, 1, {{300, 200}, {380, 200}, {380, 280}},
     Verdict::PASSED, Verdict::PASSED},
    {"same ends: the other stroke's course", SAME_ENDS, 1, {{300, 200}, {300, 280}, {380, 280}}, Verdict::PASSED,
     Verdict::RELEASE_REFUSED},
    {"same ends: cutting the corner", SAME_ENDS, 1, {{300, 200}, {380, 280}}, Verdict::PASSED,
     Verdict::RELEASE_REFUSED},
    {"a short bar traced backwards", SHORT_ONES, 1, {{340, 200}, {320, 200}, {300, 200}}, Verdict::PASSED,
     Verdict::RELEASE_REFUSED},
    {"a short bar pressed a little behind its start", SHORT_ONES, 1, {{292, 201}, {320, 200}, {338, 199}},
     Verdict::PASSED, Verdict::PASSED},
    {"a dab traced backwards: it has no direction", SHORT_ONES, 2, {{405, 203}, {400, 200}}, Verdict::PASSED,
     Verdict::PASSED},
};

TEST(JudgingRule, EachCaseAsEachRuleJudgesIt) {
    for (const Case& c : CASES) {
        const KanjiStrokes kanji = kanjiOf(c.kanji);
        EXPECT_EQ(judgeReadings(kanji, c.asked, c.readings, Judging::Part), c.part) << c.what << " (part)";
        EXPECT_EQ(judgeReadings(kanji, c.asked, c.readings, Judging::Strict), c.strict) << c.what << " (strict)";
    }
}

TEST(JudgingRule, AWanderingDragOfAnyLengthIsJudgedByTheWayItWent) {
    const KanjiStrokes kanji = kanjiOf(SAME_ENDS);
    // A hundred thousand readings circling near the start, then along the stroke: still in
    // order, so it passes; the same circling after the corner, back at the start, does not.
    DragCourse along(kanji, 1, 300, 200), back(kanji, 1, 300, 200);
    for (int i = 0; i < 100000; ++i) along.moveTo(300 + static_cast<float>(i % 7), 200 + static_cast<float>(i % 5));
    along.moveTo(380, 200);
    EXPECT_TRUE(releasePasses(kanji, 1, along, 380, 280, Judging::Strict));
    back.moveTo(380, 200);
    for (int i = 0; i < 100000; ++i) back.moveTo(300 + static_cast<float>(i % 7), 200 + static_cast<float>(i % 5));
    EXPECT_FALSE(releasePasses(kanji, 1, back, 380, 280, Judging::Strict)) << "a straight jump from the start to the end";
}

TEST(WobbleTracer, TheSameSeedGivesTheSameTracingWithinTheWobbleOfTheCourse) {
    const Points course{{300, 200}, {380, 200}, {380, 280}};
    const Points first = traceWithWobble(course, 7), again = traceWithWobble(course, 7), other = traceWithWobble(course, 8);
    ASSERT_EQ(first.size(), again.size());
    for (std::size_t k = 0; k < first.size(); ++k) {
        EXPECT_EQ(first[k].x, again[k].x);
        EXPECT_EQ(first[k].y, again[k].y);
    }
    EXPECT_TRUE(first.size() != other.size() || first[0].x != other[0].x || first[0].y != other[0].y ||
                first.back().x != other.back().x);
    // Press within the wobble (12, rounded) of the start, release within it and the end's change.
    EXPECT_LE(judgingDistance(first.front().x, first.front().y, 300, 200), 25);
    EXPECT_LE(judgingDistance(first.back().x, first.back().y, 380, 280), 25 + 6);
    EXPECT_GT(first.size(), 160 / 4 - 3);
}

} // namespace
} // namespace mojitan::pupil::testing
