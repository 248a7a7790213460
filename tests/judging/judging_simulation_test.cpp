// Both judging rules on the whole generated curriculum (build/data), with a hand's wobble:
// every stroke traced as taught must pass; under the strict rule, the later of two
// neighbouring strokes traced in place of the earlier must be refused wherever the press and
// release tolerances alone cannot tell them apart, and so must a stroke traced backwards
// wherever its ends lie more than 30 apart. Every figure is counted from the data as it is
// generated; the figures go to build/judging-report.txt.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "shared/files/cp932.h"
#include "shared/files/file_table.h"
#include "shared/lists/list_file.h"
#include "tests/judging/wobble_tracer.h"

namespace mojitan::pupil::testing {
namespace {

namespace fs = std::filesystem;

constexpr int TRACINGS_PER_CASE = 5;
constexpr std::uint32_t SEED = 20261218;
// A stroke whose ends lie closer than this (|dx| + |dy|) has no direction its ends could show.
constexpr float BACKWARDS_MIN_ENDS = 30;

// Cases the simulation may not hold, each reviewed: "<kanji> <stroke> <case>" and the reason.
const std::map<std::string, std::string> REVIEWED_EXCEPTIONS = {};

struct Kanji {
    std::string utf8;
    KanjiStrokes strokes;
};

std::vector<Kanji> loadCurriculum() {
    const fs::path previous = fs::current_path();
    fs::current_path(fs::path(MOJITAN_BINARY_DIR) / "data");
    std::vector<Kanji> curriculum;
    for (const std::string& category : readCategoryList())
        for (const std::string& kanji : readKanjiList(category)) {
            Kanji k{cp932ToUtf8(kanji), {}};
            loadKanjiStrokes(k.strokes, kanji);
            closeAllFiles();
            curriculum.push_back(std::move(k));
        }
    fs::current_path(previous);
    return curriculum;
}

enum class Case { AS_TAUGHT = 1, LATER_IN_PLACE = 2, BACKWARDS = 3 };

// Every tracing of one case gets its own seed from the kanji, the stroke and the case, so a
// figure does not depend on the order the cases run in.
std::uint32_t seedOf(const std::string& utf8, int s, Case c, int tracing) {
    std::uint32_t kanji = 2166136261u;  // FNV-1a of the kanji's bytes: the same on every machine
    for (const unsigned char byte : utf8) kanji = (kanji ^ byte) * 16777619u;
    std::seed_seq seeds{SEED, kanji, static_cast<std::uint32_t>(s), static_cast<std::uint32_t>(c),
                        static_cast<std::uint32_t>(tracing)};
    std::uint32_t seed;
    seeds.generate(&seed, &seed + 1);
    return seed;
}

// How many of the case's tracings the rule passes.
int passedTracings(const Kanji& k, int asked, const std::vector<StrokePoint>& course, Case c, Judging rule) {
    int passed = 0;
    for (int i = 1; i <= TRACINGS_PER_CASE; ++i)
        if (judgeReadings(k.strokes, asked, traceWithWobble(course, seedOf(k.utf8, asked, c, i)), rule) == Verdict::PASSED)
            ++passed;
    return passed;
}

float endsApart(const KanjiStrokes& strokes, int s) {
    return judgingDistance(strokes.point(s, 1).x, strokes.point(s, 1).y, strokes.endPoint(s).x, strokes.endPoint(s).y);
}

// The later stroke's points pass the press and release tolerances of the earlier one.
bool swappable(const KanjiStrokes& strokes, int s) {
    const StrokePoint a = strokes.point(s, 1), b = strokes.point(s + 1, 1), ea = strokes.endPoint(s),
                      eb = strokes.endPoint(s + 1);
    return judgingDistance(a.x, a.y, b.x, b.y) < layout::START_TOLERANCE &&
           judgingDistance(ea.x, ea.y, eb.x, eb.y) < layout::END_TOLERANCE;
}

struct Tally {
    int cases = 0, part = 0, strict = 0;  // cases counted, and how many each rule holds as wanted
};

struct Simulation {
    int kanji = 0, strokes = 0, pairs = 0;
    Tally asTaught, laterInPlace, backwards, shortBackwards;
    int kanjiWithAWrongOrderPassing[2] = {0, 0};  // part, strict
    std::vector<std::string> failures;             // cases not held, not reviewed
    std::vector<std::string> exceptionsMet;

    void fail(const std::string& key, const std::string& what) {
        if (REVIEWED_EXCEPTIONS.contains(key)) exceptionsMet.push_back(key + ": " + REVIEWED_EXCEPTIONS.at(key));
        else failures.push_back(key + ": " + what);
    }
};

Simulation simulate(const std::vector<Kanji>& curriculum) {
    Simulation sim;
    for (const Kanji& k : curriculum) {
        ++sim.kanji;
        bool wrongOrderPasses[2] = {false, false};
        for (int s = 1; s <= k.strokes.strokeCount; ++s) {
            ++sim.strokes;
            const std::string at = k.utf8 + " " + std::to_string(s);
            const auto own = strokeCourse(k.strokes, s);
            ++sim.asTaught.cases;
            const int part = passedTracings(k, s, own, Case::AS_TAUGHT, Judging::Part);
            const int strict = passedTracings(k, s, own, Case::AS_TAUGHT, Judging::Strict);
            sim.asTaught.part += part == TRACINGS_PER_CASE;
            sim.asTaught.strict += strict == TRACINGS_PER_CASE;
            if (part < TRACINGS_PER_CASE || strict < TRACINGS_PER_CASE)
                sim.fail(at + " as taught", "refused in " + std::to_string(TRACINGS_PER_CASE - part) + " (part), " +
                                                std::to_string(TRACINGS_PER_CASE - strict) + " (strict) of " +
                                                std::to_string(TRACINGS_PER_CASE) + " tracings");

            if (s < k.strokes.strokeCount) {
                ++sim.pairs;
                // Where the tolerances alone cannot tell the two strokes apart, the pupil who
                // traces the later one first must be stopped.
                const int partPassed = passedTracings(k, s, strokeCourse(k.strokes, s + 1), Case::LATER_IN_PLACE, Judging::Part);
                const int strictPassed =
                    passedTracings(k, s, strokeCourse(k.strokes, s + 1), Case::LATER_IN_PLACE, Judging::Strict);
                wrongOrderPasses[0] |= partPassed > 0;
                wrongOrderPasses[1] |= strictPassed > 0;
                if (swappable(k.strokes, s)) {
                    ++sim.laterInPlace.cases;
                    sim.laterInPlace.part += partPassed == 0;
                    sim.laterInPlace.strict += strictPassed == 0;
                    if (strictPassed > 0)
                        sim.fail(at + " later in place",
                                 "stroke " + std::to_string(s + 1) + " passed in " + std::to_string(strictPassed) + " tracings");
                }
            }

            const float apart = endsApart(k.strokes, s);
            if (apart < layout::END_TOLERANCE) {
                const auto back = strokeCourse(k.strokes, s, true);
                const int partPassed = passedTracings(k, s, back, Case::BACKWARDS, Judging::Part);
                const int strictPassed = passedTracings(k, s, back, Case::BACKWARDS, Judging::Strict);
                Tally& tally = apart > BACKWARDS_MIN_ENDS ? sim.backwards : sim.shortBackwards;
                ++tally.cases;
                tally.part += partPassed == 0;
                tally.strict += strictPassed == 0;
                if (apart > BACKWARDS_MIN_ENDS && strictPassed > 0)
                    sim.fail(at + " backwards", "passed in " + std::to_string(strictPassed) + " tracings, ends " +
                                                    std::to_string(apart) + " apart");
            }
        }
        sim.kanjiWithAWrongOrderPassing[0] += wrongOrderPasses[0];
        sim.kanjiWithAWrongOrderPassing[1] += wrongOrderPasses[1];
    }
    return sim;
}

std::string line(const char* what, const Tally& t) {
    char text[200];
    std::snprintf(text, sizeof text, "%-58s %5d %6.1f %%   %5d %6.1f %%\n", what, t.cases,
                  t.cases ? 100.0 * t.part / t.cases : 100.0, t.cases, t.cases ? 100.0 * t.strict / t.cases : 100.0);
    return text;
}

std::string report(const Simulation& sim) {
    std::ostringstream out;
    out << "Judging on the whole curriculum: " << sim.kanji << " kanji, " << sim.strokes << " strokes, " << sim.pairs
        << " pairs of neighbouring strokes.\n"
        << "Each case traced " << TRACINGS_PER_CASE << " times by a hand that strays up to ±12 px in x and y from the"
        << " course (changing over 80 px), releases up to 6 px short of the end or beyond it, pointer read every 4 px.\n"
        << "A case holds when all its tracings go as wanted.\n\n"
        << "                                                           cases   part             strict\n"
        << line("traced as taught, passed", sim.asTaught)
        << line("later stroke in place of the earlier (swappable), refused", sim.laterInPlace)
        << line("traced backwards, ends 30-60 apart, refused", sim.backwards)
        << line("traced backwards, ends under 30 apart, refused (not asked)", sim.shortBackwards) << "\n"
        << "kanji in which the later of two neighbouring strokes passes in place of the earlier: "
        << sim.kanjiWithAWrongOrderPassing[0] << " (part), " << sim.kanjiWithAWrongOrderPassing[1] << " (strict)\n"
        << "\nexceptions (reviewed): " << (sim.exceptionsMet.empty() ? "none" : "") << "\n";
    for (const auto& e : sim.exceptionsMet) out << "  " << e << "\n";
    out << "cases not held: " << (sim.failures.empty() ? "none" : "") << "\n";
    for (const auto& f : sim.failures) out << "  " << f << "\n";
    return out.str();
}

class JudgingSimulation : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        simulation_ = new Simulation(simulate(loadCurriculum()));
        // Tests run in parallel processes: each writes its own copy, then moves it in place.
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

TEST_F(JudgingSimulation, CoversTheWholeCurriculum) {
    EXPECT_GT(sim().kanji, 1000);
    EXPECT_EQ(sim().pairs, sim().strokes - sim().kanji);
    EXPECT_GT(sim().laterInPlace.cases, 0) << "no pair the tolerances cannot tell apart: nothing is tested";
    EXPECT_GT(sim().backwards.cases, 0);
}

TEST_F(JudgingSimulation, EveryStrokeTracedAsTaughtPassesUnderBothRules) {
    EXPECT_EQ(sim().asTaught.part, sim().asTaught.cases);
    EXPECT_EQ(sim().asTaught.strict, sim().asTaught.cases) << report(sim());
}

TEST_F(JudgingSimulation, StrictRefusesTheLaterStrokeInPlaceOfTheEarlierInEverySwappablePair) {
    EXPECT_EQ(sim().laterInPlace.strict, sim().laterInPlace.cases) << report(sim());
}

TEST_F(JudgingSimulation, StrictRefusesAStrokeTracedBackwardsWhereverItsEndsAreMoreThan30Apart) {
    EXPECT_EQ(sim().backwards.strict, sim().backwards.cases) << report(sim());
}

TEST_F(JudgingSimulation, NoCaseFailsBeyondTheReviewedExceptions) {
    EXPECT_TRUE(sim().failures.empty()) << report(sim());
}

} // namespace
} // namespace mojitan::pupil::testing
