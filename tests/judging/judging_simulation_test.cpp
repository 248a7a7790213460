// Both judging rules on the whole generated curriculum (build/data), with a hand's wobble:
// every stroke traced as taught passes under both; under the strict rule the later of two
// neighbouring strokes traced in place of the earlier is refused in every pair whose points
// the default rule cannot tell apart, and so is every stroke traced backwards whose ends lie
// more than 30 apart. Every figure is counted from the data as generated; the figures go to
// build/judging-report.txt.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/judging/curriculum_simulation.h"

namespace mojitan::pupil::testing {
namespace {

namespace fs = std::filesystem;

constexpr int TRACINGS_PER_CASE = 5;

// Cases the strict rule may fail, each reviewed: "<kanji> <stroke> <case>" and why.
const std::map<std::string, std::string> REVIEWED_EXCEPTIONS = {};

class JudgingSimulation : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        simulation_ = new Simulation(
            simulate(loadCurriculum(fs::path(MOJITAN_BINARY_DIR) / "data"), TRACINGS_PER_CASE, REVIEWED_EXCEPTIONS));
        // Each test runs in a process of its own, possibly at the same time: each writes its
        // copy beside the report and moves it in place.
        const fs::path file = fs::path(MOJITAN_BINARY_DIR) / "judging-report.txt";
        const fs::path draft = file.string() + "." + std::to_string(::getpid());
        std::ofstream(draft) << report(*simulation_);
        fs::rename(draft, file);
    }
    static void TearDownTestSuite() { delete simulation_; }
    static const Simulation& sim() { return *simulation_; }

private:
    static inline Simulation* simulation_ = nullptr;
};

TEST_F(JudgingSimulation, CoversTheWholeCurriculumAndFindsWhatTheDefaultRuleLetsThrough) {
    EXPECT_GT(sim().kanji, 1000);
    EXPECT_EQ(sim().pairs, sim().strokes - sim().kanji);
    EXPECT_EQ(sim().laterInPlace.cases, sim().swappablePairs);
    // Without swappable pairs and short strokes there would be nothing to test.
    EXPECT_GT(sim().swappablePairs, 0);
    EXPECT_GT(sim().backwards.cases, 0);
    EXPECT_GT(sim().kanjiWithAWrongOrderPassing[0], 0);
}

TEST_F(JudgingSimulation, EveryStrokeTracedAsTaughtPassesUnderBothRules) {
    EXPECT_EQ(sim().asTaught.part, sim().asTaught.cases) << report(sim());
    EXPECT_EQ(sim().asTaught.strict + sim().asTaught.reviewed, sim().asTaught.cases) << report(sim());
}

TEST_F(JudgingSimulation, StrictRefusesTheLaterStrokeInPlaceOfTheEarlierInEverySwappablePair) {
    EXPECT_EQ(sim().laterInPlace.strict + sim().laterInPlace.reviewed, sim().laterInPlace.cases) << report(sim());
}

TEST_F(JudgingSimulation, StrictRefusesAStrokeTracedBackwardsWhereverItsEndsAreMoreThan30Apart) {
    EXPECT_EQ(sim().backwards.strict + sim().backwards.reviewed, sim().backwards.cases) << report(sim());
}

TEST_F(JudgingSimulation, NoCaseFailsBeyondTheReviewedExceptions) {
    EXPECT_TRUE(sim().failures.empty()) << report(sim());
}

} // namespace
} // namespace mojitan::pupil::testing
