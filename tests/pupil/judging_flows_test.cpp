// Whole ManualTest runs of 町 under both judging rules. Strokes 2 (the ㇕ of 田) and 3 (its
// middle stroke) start within 68 and end within 60 of each other, so under the default rule
// the swap passes unseen; the strict rule refuses the middle stroke pressed when the ㇕ is
// asked, and marks it as every other miss is marked.

#include <gtest/gtest.h>

#include "tests/pupil/pupil_session.h"

namespace mojitan::pupil::testing {
namespace {

const std::string TOWN = "町";

struct TownRun {
    ProgramFolder folder;
    PupilScript pupil;
    KanjiStrokes strokes;
    double afterSwap = 0;

    // The pupil traces the strokes in the order given, each as taught along its own course.
    explicit TownRun(const std::vector<int>& order) {
        folder.oneCategory("一字", {TOWN});
        folder.addDrive('Q');
        strokes = strokesOf(TOWN);
        pupil.skipOpening().chooseManualTest().chooseDrive('Q').choosePc(4).chooseCategory(1).pickKanji(1).clickRead();
        for (std::size_t i = 0; i < order.size(); ++i) {
            pupil.traceAlong(strokes, order[i]);
            if (i == 1) afterSwap = pupil.t;
        }
        pupil.after(1500).close();
    }
    std::string record() const { return folder.read(folder.path() / "drives" / "q" / "mjtn" / "4.dat"); }
};

std::string recordOf(unsigned char first, const std::string& kanji) {
    const std::string cp932 = toCp932(kanji);
    return std::string({static_cast<char>(first), 0, 0, cp932[0], cp932[1]});
}

TEST(JudgingRules, TheTownsStrokesAreTheSwappableKindThatTheDefaultRuleCannotTellApart) {
    ProgramFolder folder;
    const KanjiStrokes town = strokesOf(TOWN);
    ASSERT_EQ(town.strokeCount, 7);
    EXPECT_LT(judgingDistance(town.point(3, 1).x, town.point(3, 1).y, town.point(2, 1).x, town.point(2, 1).y), 68);
    EXPECT_LT(judgingDistance(town.endPoint(3).x, town.endPoint(3).y, town.endPoint(2).x, town.endPoint(2).y), 60);
}

TEST(JudgingRules, UnderTheDefaultRuleTheTownWithStrokes2And3SwappedRecordsNoMistake) {
    TownRun town({1, 3, 2, 4, 5, 6, 7});
    PupilRun run(town.pupil, ScriptedOptions{.stepMicros = 1});
    ASSERT_EQ(run.program().judging, Judging::Part) << "the default";
    ASSERT_EQ(run.run(), Ending::WINDOW_CLOSED);
    EXPECT_EQ(town.record(), recordOf(0x00, TOWN));
}

TEST(JudgingRules, UnderTheStrictRuleTheSwapIsMarkedAtStroke2AndTheTownTracedAgainInOrderRecordsIt) {
    TownRun town({1, 3, 2, 3, 4, 5, 6, 7});
    PupilRun run(town.pupil, ScriptedOptions{.stepMicros = 1});
    run.program().judging = Judging::Strict;
    run.probe(town.afterSwap - 50, "strict-swap-refused");
    ASSERT_EQ(run.run(), Ending::WINDOW_CLOSED);
    // Stroke 2 of strokes 1–8: bit 7 − 1.
    EXPECT_EQ(town.record(), recordOf(0x40, TOWN));

    // Shown as any miss: "×" in column 1 of stroke 2's row, the message bar red (colour 5),
    // as the default rule marks a miss.
    const Surface& refused = run.picture("strict-swap-refused");
    EXPECT_GT(countReddish(refused, 71, 104, 87, 120), 5);
    EXPECT_GT(countColour(refused, 201, 51, 509, 79, 5), 8000);
}

TEST(JudgingRules, UnderTheStrictRuleTheTownTracedAsTaughtRecordsNoMistake) {
    TownRun town({1, 2, 3, 4, 5, 6, 7});
    PupilRun run(town.pupil, ScriptedOptions{.stepMicros = 1});
    run.program().judging = Judging::Strict;
    ASSERT_EQ(run.run(), Ending::WINDOW_CLOSED);
    EXPECT_EQ(town.record(), recordOf(0x00, TOWN));
}

} // namespace
} // namespace mojitan::pupil::testing
