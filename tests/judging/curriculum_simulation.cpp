/*
 * Traces the strokes of the curriculum with a simulated unsteady hand and measures how well two
 * judging rules, Part and Strict, tell right from wrong. loadCurriculum reads the kanji, simulate
 * passes them one by one to a single Simulator, and report turns the collected tallies into text.
 * Each stroke is traced as taught, then with the next stroke in its place, and backwards where its
 * ends lie close together. Seeds come from fixed inputs only, so a run can be repeated exactly.
 */
#include "tests/judging/curriculum_simulation.h"

#include <cstdio>
#include <random>
#include <sstream>

#include "pupil/judging.h"
#include "shared/files/cp932.h"
#include "shared/files/file_table.h"
#include "shared/lists/list_file.h"
#include "tests/judging/wobble_tracer.h"

namespace mojitan::pupil::testing {

namespace {

constexpr std::uint32_t SEED = 20261218;

// The numbers go into the seed, so renumbering a case changes its tracings and possibly its
// results.
enum class Case { AS_TAUGHT = 1, LATER_IN_PLACE = 2, BACKWARDS = 3 };

std::uint32_t seedOf(const std::string& utf8, int s, Case c, int tracing) {
    std::uint32_t kanji = 2166136261u;  // FNV-1a of the kanji's bytes: the same on every machine
    for (const unsigned char byte : utf8) kanji = (kanji ^ byte) * 16777619u;
    // Mixing in all five values gives each kanji, stroke, case and repetition its own wobble,
    // independent of the order in which they run. The standard fixes the algorithm of seed_seq, so
    // the seed does not vary between libraries.
    std::seed_seq seeds{SEED, kanji, static_cast<std::uint32_t>(s), static_cast<std::uint32_t>(c),
                        static_cast<std::uint32_t>(tracing)};
    std::uint32_t seed;
    seeds.generate(&seed, &seed + 1);
    return seed;
}

float apart(StrokePoint a, StrokePoint b) { return judgingDistance(a.x, a.y, b.x, b.y); }

// The later stroke's first and last points pass the earlier one's limits.
bool swappable(const KanjiStrokes& strokes, int s) {
    // Reads stroke s + 1, so s must be below the stroke count. Both distances must be under their
    // limits: if one is too large, the points alone already tell the strokes apart.
    return apart(strokes.point(s, 1), strokes.point(s + 1, 1)) < layout::START_TOLERANCE &&
           apart(strokes.endPoint(s), strokes.endPoint(s + 1)) < layout::END_TOLERANCE;
}

class Simulator {
public:
    // Only a reference to the reviewed map is kept, so the map must outlive the simulator.
    Simulator(int tracings, const std::map<std::string, std::string>& reviewed) : reviewed_(reviewed) {
        sim.tracingsPerCase = tracings;
    }

    void run(const CurriculumKanji& k) {
        ++sim.kanji;
        // Index 0 is the part rule and index 1 the strict rule. The flags gather over all strokes,
        // so a kanji with several such pairs still counts once.
        bool wrongOrderPasses[2] = {false, false}, hasSwappablePair = false;
        for (int s = 1; s <= k.strokes.strokeCount; ++s) {
            ++sim.strokes;
            const std::string at = k.utf8 + " " + std::to_string(s);
            judge(sim.asTaught, at + " as taught", tracings(k, s, strokeCourse(k.strokes, s), Case::AS_TAUGHT), true);

            if (s < k.strokes.strokeCount) {
                ++sim.pairs;
                // The course is that of stroke s + 1, but it is judged as stroke s. This is done
                // for each pair, because the kanji totals need it, while only swappable pairs
                // enter the tally and can fail.
                const auto passed = tracings(k, s, strokeCourse(k.strokes, s + 1), Case::LATER_IN_PLACE);
                wrongOrderPasses[0] |= passed.part > 0;
                wrongOrderPasses[1] |= passed.strict > 0;
                if (swappable(k.strokes, s)) {
                    ++sim.swappablePairs;
                    hasSwappablePair = true;
                    judge(sim.laterInPlace, at + " later in place", passed, false);
                }
            }

            const float ends = apart(k.strokes.point(s, 1), k.strokes.endPoint(s));
            // With the ends further apart than the end tolerance, no backward tracing is made.
            if (ends < layout::END_TOLERANCE) {
                ++sim.reversibleStrokes;
                const auto passed = tracings(k, s, strokeCourse(k.strokes, s, true), Case::BACKWARDS);
                // Strokes with ends this close are counted for the report but never become
                // failures.
                if (ends > BACKWARDS_MIN_ENDS) judge(sim.backwards, at + " backwards", passed, false);
                else count(sim.shortBackwards, passed, false);
            }
        }
        sim.kanjiWithASwappablePair += hasSwappablePair;
        sim.kanjiWithAWrongOrderPassing[0] += wrongOrderPasses[0];
        sim.kanjiWithAWrongOrderPassing[1] += wrongOrderPasses[1];
    }

    Simulation sim;

private:
    struct Passed {
        int part = 0, strict = 0;  // tracings each rule passed
    };

    Passed tracings(const CurriculumKanji& k, int asked, const std::vector<StrokePoint>& course, Case c) const {
        Passed passed;
        for (int i = 1; i <= sim.tracingsPerCase; ++i) {
            // Both rules judge the same readings, so a difference between their counts comes from
            // the rules and not from the wobble.
            const auto readings = traceWithWobble(course, seedOf(k.utf8, asked, c, i));
            passed.part += judgeReadings(k.strokes, asked, readings, Judging::Part) == Verdict::PASSED;
            passed.strict += judgeReadings(k.strokes, asked, readings, Judging::Strict) == Verdict::PASSED;
        }
        return passed;
    }

    // Every tracing passed (when it should pass) or none did (when it should be refused).
    bool held(int passed, bool shouldPass) const { return shouldPass ? passed == sim.tracingsPerCase : passed == 0; }

    void count(Tally& tally, Passed passed, bool shouldPass) const {
        ++tally.cases;
        tally.part += held(passed.part, shouldPass);
        tally.strict += held(passed.strict, shouldPass);
    }

    // As count; a case the strict rule does not hold is a failure unless reviewed. Traced as
    // taught, the default rule must pass it too.
    void judge(Tally& tally, const std::string& key, Passed passed, bool shouldPass) {
        // Counted before the reviewed list is consulted, so a reviewed exception still lowers the
        // percentage in the report.
        count(tally, passed, shouldPass);
        // Where refusal is wanted, partHeld is always true: the part rule may let a wrong tracing
        // through without causing a failure.
        const bool strictHeld = held(passed.strict, shouldPass), partHeld = !shouldPass || held(passed.part, true);
        if (strictHeld && partHeld) return;
        // The key must match exactly: the kanji in UTF-8, a space, the stroke number, a space and
        // the case, as in "十 1 backwards".
        const auto reviewed = reviewed_.find(key);
        if (reviewed != reviewed_.end()) {
            ++tally.reviewed;
            sim.exceptionsMet.push_back(key + ": " + reviewed->second);
            return;
        }
        sim.failures.push_back(key + ": passed in " + std::to_string(passed.part) + " (part), " +
                               std::to_string(passed.strict) + " (strict) of " + std::to_string(sim.tracingsPerCase) +
                               " tracings");
    }

    const std::map<std::string, std::string>& reviewed_;
};

std::string line(const char* what, const Tally& t) {
    // No cases at all gives 100 %, which also avoids dividing by zero. With 3 of 4 held it gives
    // 75.0.
    auto percent = [&](int n) { return t.cases ? 100.0 * n / t.cases : 100.0; };
    char text[200];
    std::snprintf(text, sizeof text, "%-60s %5d %7.1f %% %7.1f %%\n", what, t.cases, percent(t.part), percent(t.strict));
    return text;
}

} // namespace

std::vector<CurriculumKanji> loadCurriculum(const std::filesystem::path& folder) {
    const auto previous = std::filesystem::current_path();
    // The files are opened by relative names, so the current folder is changed for the loading and
    // restored afterwards.
    std::filesystem::current_path(folder);
    std::vector<CurriculumKanji> curriculum;
    for (const std::string& category : readCategoryList())
        for (const std::string& kanji : readKanjiList(category)) {
            // The UTF-8 form is for keys and seeds, while the loader below still needs the cp932
            // form.
            CurriculumKanji k{cp932ToUtf8(kanji), {}};
            loadKanjiStrokes(k.strokes, kanji);
            closeAllFiles();
            curriculum.push_back(std::move(k));
        }
    std::filesystem::current_path(previous);
    return curriculum;
}

Simulation simulate(const std::vector<CurriculumKanji>& curriculum, int tracingsPerCase,
                    const std::map<std::string, std::string>& reviewed) {
    Simulator simulator(tracingsPerCase, reviewed);
    for (const CurriculumKanji& k : curriculum) simulator.run(k);
    return simulator.sim;
}

std::string report(const Simulation& sim) {
    std::ostringstream out;
    // The limits in these sentences (68, 60, 30, 12 px and so on) are plain text. Whoever changes
    // the tolerances or the tracer must change them here too.
    out << "Judging on the whole curriculum: " << sim.kanji << " kanji, " << sim.strokes << " strokes, " << sim.pairs
        << " pairs of neighbouring strokes.\n\n"
        << "By the points alone (single precision, as the program computes):\n"
        << "  pairs whose later stroke starts within 68 and ends within 60 of the earlier: " << sim.swappablePairs
        << ", in " << sim.kanjiWithASwappablePair << " kanji\n"
        << "  strokes whose ends lie within 60 of each other: " << sim.reversibleStrokes << ", of them "
        << sim.backwards.cases << " more than 30 apart\n\n"
        << "Traced by a hand that strays up to 12 px in x and in y from the course (a new stray every 80 px,\n"
        << "eased in between), lets go up to 6 px short of the end or beyond it, pointer read every 4 px\n"
        << "(whole pixels); each case traced " << sim.tracingsPerCase
        << " times, and held when every tracing goes as wanted.\n\n"
        << "                                                             cases    part     strict\n"
        << line("traced as taught: passed", sim.asTaught)
        << line("later stroke in place of the earlier (pairs above): refused", sim.laterInPlace)
        << line("traced backwards, ends more than 30 apart: refused", sim.backwards)
        << line("traced backwards, ends 30 apart or less: refused (not asked)", sim.shortBackwards) << "\n"
        << "kanji in which a tracing of a later stroke in place of the earlier passed: "
        << sim.kanjiWithAWrongOrderPassing[0] << " (part), " << sim.kanjiWithAWrongOrderPassing[1] << " (strict)\n\n"
        << "reviewed exceptions met: " << (sim.exceptionsMet.empty() ? "none" : "") << "\n";
    for (const auto& e : sim.exceptionsMet) out << "  " << e << "\n";
    out << "cases not held: " << (sim.failures.empty() ? "none" : "") << "\n";
    for (const auto& f : sim.failures) out << "  " << f << "\n";
    return out.str();
}

} // namespace mojitan::pupil::testing
