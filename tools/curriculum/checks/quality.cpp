/*
 * Measures how well the loaded stroke data covers each model glyph, sums the figures up over all
 * kanji, and writes them to a text report that can be read back. measureKanji paints the strokes
 * with the programs' brush and compares the pixels with the glyph's ink and skeleton. It leaves
 * the traces, tracer points and judged strokes of its result empty, so these must be filled in
 * before summarizeQuality or writeQualityReport if the tracer and judge figures are to count. The
 * writer and the reader share one set of header names, which ties the two formats together.
 */
#include "tools/curriculum/fitting/pixel_geometry.h"
#include "tools/curriculum/checks/quality.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <numeric>
#include <sstream>
#include <stdexcept>

#include "shared/files/cp932.h"
#include "shared/screen/surface.h"
#include "shared/screen/typeface.h"
#include "shared/strokes/paint_stroke.h"
#include "tools/curriculum/checks/judge_exceptions.h"
#include "tools/curriculum/checks/tracer_exceptions.h"
#include "tools/curriculum/glyph/glyph_field.h"
#include "tools/curriculum/glyph/glyph_ink.h"

namespace mojitan::curriculum {

namespace {


// Every pixel the programs' brush paints for all strokes, as a drawing surface shows it.
std::vector<std::uint8_t> paintedPixels(const KanjiStrokes& loaded) {
    // Being kept between calls, the surface still holds the last kanji painted on this thread, so
    // it must be cleared before the first stroke or that paint would be counted for this kanji
    // too.
    thread_local Surface surface;  // one per worker: a fresh one per kanji costs more than clearing
    surface.clear(Rgb{255, 255, 255});
    for (int s = 1; s <= loaded.strokeCount; ++s)
        if (paintStroke(loaded, s, [&](float x, float y) {
                surface.drawEllipse(x, y, BRUSH_RADIUS, 1, BRUSH_COLOUR, Fill::FILLED);
            }) == StrokePaint::KANJI_ENDED)
            break;
    // One byte per pixel, row by row with DRAWING_WIDTH as the stride, which is how measureKanji
    // indexes it. Only exact black counts as paint; any other colour, the white ground included,
    // gives 0.
    std::vector<std::uint8_t> painted(static_cast<size_t>(DRAWING_WIDTH) * DRAWING_HEIGHT);
    const Rgb* pixels = surface.pixels();
    for (size_t i = 0; i < painted.size(); ++i) painted[i] = pixels[i] == Rgb{0, 0, 0} ? 1 : 0;
    return painted;
}

// The smallest value that has at least the given share of the values at or below it, so the result
// is always one of the values and never an average. With 10 values, share 0.5 gives rank ceil(5) =
// 5 and the fifth smallest, 0.95 gives ceil(9.5) = 10 and the largest, 0.05 gives ceil(0.5) = 1
// and the smallest. The vector is taken by value because sorting it must not disturb the caller's
// order.
double nearestRank(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    // Ranks count from 1: the lower bound of 1 keeps a share of 0 from giving rank 0, and the min
    // below keeps rounding from stepping past the last value.
    const size_t rank = static_cast<size_t>(std::max(1.0, std::ceil(share * static_cast<double>(values.size()))));
    return values[std::min(rank, values.size()) - 1];
}

// Two decimals of a percent are all that the report keeps: 0.98764 is written as 98.76% and comes
// back from readQualityReport as 0.9876.
std::string percent(double share) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f%%", share * 100.0);
    return text;
}

} // namespace

// A glyph without skeleton pixels counts as fully covered, which avoids a division by zero and
// adds nothing to badness.
double KanjiQuality::coverage() const {
    return skeletonPixels > 0 ? static_cast<double>(skeletonPainted) / skeletonPixels : 1.0;
}
// The share is of the painted pixels, not of the ink, so a kanji for which nothing was painted
// gives 0 here and shows up in coverage instead.
double KanjiQuality::offInk() const {
    return paintedPixels > 0 ? static_cast<double>(paintedOffInk) / paintedPixels : 0.0;
}
// Used only to rank kanji against each other. Any stroke end off the ink adds a flat 1, however
// many there are: three such ends with coverage 0.90 and 0.05 off the ink give 1 + 0.10 + 0.05 =
// 1.15. That does not put such a kanji first in every case, since coverage 0.20 with 0.50 off the
// ink gives 1.30 with no bad end at all.
double KanjiQuality::badness() const { return (strokeEndsOffInk > 0 ? 1.0 : 0.0) + (1.0 - coverage()) + offInk(); }

// Fills in the counts from which coverage, offInk and badness are worked out on demand. It changes
// nothing shared but the thread's own drawing surface, which is what lets measureKanjiList run it
// on several workers.
KanjiQuality measureKanji(const std::string& kanjiUtf8, const GlyphInk& glyph, const KanjiStrokes& loaded) {
    KanjiQuality q;
    q.kanji = kanjiUtf8;
    q.strokeCount = loaded.strokeCount;
    const GlyphField field = makeGlyphField(glyph, SKELETON);
    // Off the ink: no ink pixel within OFF_INK_DISTANCE. Only painted pixels ask, so a look
    // around each of them is cheaper than a distance map of the whole field.
    static const std::vector<std::pair<int, int>> nearby = [] {
        // The pixel itself stands first in the list, so paint lying on ink is answered by the
        // first look. The rest is a disc and not a square: for a distance of 2, the offset (1, 1)
        // with 2 <= 4 would be kept and (2, 1) with 5 dropped. The list is built once and then
        // only read, by all workers.
        std::vector<std::pair<int, int>> offsets{{0, 0}};
        const int r = static_cast<int>(OFF_INK_DISTANCE);
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx)
                if ((dx || dy) && dx * dx + dy * dy <= OFF_INK_DISTANCE * OFF_INK_DISTANCE) offsets.push_back({dx, dy});
        return offsets;
    }();
    // A pixel near the field's edge makes x + dx or y + dy step outside the field, so inkAt has to
    // answer for such places as well.
    auto offInk = [&](int x, int y) {
        for (const auto& [dx, dy] : nearby)
            if (field.inkAt(x + dx, y + dy)) return false;
        return true;
    };
    // Strokes and their points are stored from index 1, so a stroke's first point is points[s][1].
    // The second bound keeps s inside the arrays should strokeCount be larger than they hold.
    for (int s = 1; s <= loaded.strokeCount && s < STROKE_SLOTS; ++s) {
        const StrokePoint first = loaded.points[static_cast<size_t>(s)][1];
        const StrokePoint last = loaded.endPoints[static_cast<size_t>(s)];
        // Both ends are tested on the exact pixel, without the tolerance that the painted pixels
        // get, and each is counted by itself, so one stroke can add 2.
        for (const StrokePoint& p : {first, last})
            if (!glyph.ink(toPixel(p.x), toPixel(p.y))) ++q.strokeEndsOffInk;
    }
    const std::vector<std::uint8_t> painted = paintedPixels(loaded);
    for (int y = 0; y < DRAWING_HEIGHT; ++y)
        for (int x = 0; x < DRAWING_WIDTH; ++x) {
            // The drawing may reach beyond the field, so contains must be asked before the field
            // is indexed. The same flag keeps the skeleton test and the look for nearby ink within
            // the field.
            const bool inField = field.contains(x, y);
            const bool paint = painted[static_cast<size_t>(y) * DRAWING_WIDTH + x] != 0;
            // Skeleton pixels are counted whether painted or not, as they are the whole that
            // coverage is a share of. A painted skeleton pixel goes on to count among
            // paintedPixels too, so the two shares are taken over different sets of pixels and do
            // not add up to 1.
            if (inField && field.skeleton[field.index(x, y)]) {
                ++q.skeletonPixels;
                if (paint) ++q.skeletonPainted;
            }
            if (!paint) continue;
            ++q.paintedPixels;
            // Beyond the field (its margin around the ink) every pixel is far off the ink.
            if (!inField || offInk(x, y)) ++q.paintedOffInk;
        }
    return q;
}

std::vector<KanjiQuality> measureKanjiList(const std::vector<std::string>& kanjiUtf8,
                                           const std::vector<KanjiStrokes>& loaded, int threads) {
    // Checked before any glyph is rendered, because loaded[i] is read below for every index of
    // kanjiUtf8.
    if (kanjiUtf8.size() != loaded.size()) throw std::invalid_argument("one loaded stroke set per kanji");
    // The results have their full size before the workers start, so each call writes its own
    // element and the vector never moves; no lock is needed, and the order follows kanjiUtf8
    // whichever worker finishes first.
    std::vector<KanjiQuality> results(kanjiUtf8.size());
    forEachModelGlyph(
        kanjiUtf8, threads,
        [&](std::size_t i, const GlyphInk& glyph) { results[i] = measureKanji(kanjiUtf8[i], glyph, loaded[i]); },
        [](std::size_t, const std::exception&) { throw; });
    return results;
}

// Having judged no stroke is not a pass: without the first test, an empty set of traces would meet
// the demand with zero failures. Listed failures do not stand in the way.
bool QualitySummary::tracerMet() const {
    return strokesJudged > 0 && tracerFailsUnlisted == 0;
}

// Press and run-back failures are counted apart from release failures, each against its own
// exception table, so both unlisted counts must be zero.
bool QualitySummary::judgeMet() const {
    return judgeStrokes > 0 && judgeFailsUnlisted == 0 && judgeReleaseFailsUnlisted == 0;
}

// Every limit is inclusive, and a summary of no kanji fails. The tracer and judge verdicts are not
// part of this one.
bool QualitySummary::thresholdsMet() const {
    return kanjiCount > 0 && kanjiWithEndsOffInk == 0 && coverageMedian >= COVERAGE_MEDIAN_MIN &&
           coverageP5 >= COVERAGE_P5_MIN && offInkMedian <= OFF_INK_MEDIAN_MAX && offInkP95 <= OFF_INK_P95_MAX;
}

// Goes over the kanji three times: for the shares of each kanji, for the traces of each stroke,
// and for the second judge's figures. Coverage is watched at its low end (5th and 10th percentile,
// minimum) and paint off the ink at its high end (95th percentile, maximum), as those are the bad
// ends of each.
QualitySummary summarizeQuality(const std::vector<KanjiQuality>& qualities) {
    QualitySummary s;
    s.kanjiCount = static_cast<int>(qualities.size());
    std::vector<double> coverage, offInk;
    for (const KanjiQuality& q : qualities) {
        if (q.strokeEndsOffInk > 0) ++s.kanjiWithEndsOffInk;
        coverage.push_back(q.coverage());
        offInk.push_back(q.offInk());
    }
    // Must come before min_element and max_element, whose result may not be dereferenced for an
    // empty range.
    if (qualities.empty()) return s;
    s.coverageMedian = nearestRank(coverage, 0.5);
    s.coverageP5 = nearestRank(coverage, 0.05);
    s.coverageP10 = nearestRank(coverage, 0.10);
    s.coverageMin = *std::min_element(coverage.begin(), coverage.end());
    s.offInkMedian = nearestRank(offInk, 0.5);
    s.offInkP95 = nearestRank(offInk, 0.95);
    s.offInkMax = *std::max_element(offInk.begin(), offInk.end());
    std::vector<double> ratios;
    for (const KanjiQuality& q : qualities)
        for (size_t k = 0; k < q.traces.size(); ++k) {
            const StrokeTrace& t = q.traces[k];
            ++s.strokesJudged;
            if (t.wrongOrderChecked) ++s.wrongOrderChecked;
            if (t.wrongOrderPasses) ++s.wrongOrderAccepted;
            if (t.retraces()) ++s.strokesRetracing;
            s.retraceMax = std::max(s.retraceMax, t.retrace);
            // A stroke without a KanjiVG length has no ratio and is left out of these figures,
            // though it still counts as judged. A path of 330 px against 300 px gives 1.1.
            if (t.sourceLength > 0) ratios.push_back(t.length / t.sourceLength);
            // This count asks only for the two sums, while the failure counts below go by
            // passes(); do not work one out from the other.
            if (t.startPasses() && t.endPasses()) ++s.tracerPasses;
            if (t.passes()) continue;
            if (isTracerException(q.kanji, static_cast<int>(k + 1))) ++s.tracerFailsListed;
            else ++s.tracerFailsUnlisted;
        }
    if (!ratios.empty()) {
        s.lengthRatioMedian = nearestRank(ratios, 0.5);
        s.lengthRatioP95 = nearestRank(ratios, 0.95);
        s.lengthRatioMax = *std::max_element(ratios.begin(), ratios.end());
    }
    std::vector<double> starts, ends;
    for (const KanjiQuality& q : qualities)
        for (size_t k = 0; k < q.judged.size(); ++k) {
            const JudgedStroke& j = q.judged[k];
            ++s.judgeStrokes;
            starts.push_back(j.startSum);
            ends.push_back(j.endSum);
            if (j.runsBack()) ++s.strokesRunningBack;
            if (j.passes()) ++s.judgePasses;
            // The release is settled here, before the continue below. Take 多's stroke 3 with a
            // start sum of 20, no run back and an end sum of 75: it adds to judgeReleaseFails, is
            // found in the release table and so is not unlisted, then leaves at the continue
            // without touching the press counts. A stroke that fails at both ends is counted in
            // both groups.
            if (!j.endPasses()) {
                ++s.judgeReleaseFails;
                if (!isJudgeReleaseException(q.kanji, static_cast<int>(k + 1))) ++s.judgeReleaseFailsUnlisted;
            }
            if (j.startPasses() && !j.runsBack()) continue;
            if (isJudgeException(q.kanji, static_cast<int>(k + 1))) ++s.judgeFailsListed;
            else ++s.judgeFailsUnlisted;
        }
    if (!starts.empty()) {
        s.judgeStartMedian = nearestRank(starts, 0.5);
        s.judgeStartP95 = nearestRank(starts, 0.95);
        s.judgeStartMax = *std::max_element(starts.begin(), starts.end());
        s.judgeEndMedian = nearestRank(ends, 0.5);
        s.judgeEndP95 = nearestRank(ends, 0.95);
        s.judgeEndMax = *std::max_element(ends.begin(), ends.end());
    }
    return s;
}

// Returns indices into `qualities`, worst first, so the caller can reach the full records without
// copies. The stable sort keeps kanji of equal badness in their given order, which makes the
// report repeatable. A negative count gives an empty list, and one larger than the input gives all
// of it.
std::vector<std::size_t> worstKanji(const std::vector<KanjiQuality>& qualities, int count) {
    std::vector<std::size_t> order(qualities.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return qualities[a].badness() > qualities[b].badness(); });
    if (order.size() > static_cast<size_t>(std::max(0, count))) order.resize(static_cast<size_t>(std::max(0, count)));
    return order;
}

namespace {

// Header names of the report; readQualityReport reads exactly these.
constexpr const char* KANJI_MEASURED = "kanji measured";
// These names are the keys of the reader's map. Each must be unique, or the later line would
// replace the earlier one, and none may contain a colon followed by a space, since the reader cuts
// each line at the first of those.
constexpr const char* KANJI_LEFT_OUT = "kanji left out";
constexpr const char* ENDS_OFF_INK = "kanji with a stroke end off the ink";
constexpr const char* COVERAGE_MEDIAN = "skeleton painted median";
constexpr const char* COVERAGE_P5 = "skeleton painted 5th percentile";
constexpr const char* COVERAGE_P10 = "skeleton painted 10th percentile";
constexpr const char* COVERAGE_MIN = "skeleton painted minimum";
constexpr const char* OFF_INK_MEDIAN = "paint off the ink median";
constexpr const char* OFF_INK_P95 = "paint off the ink 95th percentile";
constexpr const char* OFF_INK_MAX = "paint off the ink maximum";
constexpr const char* THRESHOLDS = "thresholds met";
constexpr const char* STROKES_JUDGED = "strokes judged";
constexpr const char* TRACER_PASSES = "correct tracer passes";
constexpr const char* TRACER_FAILS_LISTED = "strokes failing a tracer or retracing, listed exceptions";
constexpr const char* TRACER_FAILS_UNLISTED = "strokes failing a tracer or retracing, not listed";
constexpr const char* WRONG_ORDER_CHECKED = "wrong-order tracer checked";
constexpr const char* WRONG_ORDER_ACCEPTED = "wrong-order tracer accepted";
constexpr const char* RETRACING = "strokes retracing";
constexpr const char* RETRACE_MAX = "longest retraced stretch";
constexpr const char* LENGTH_MEDIAN = "path length / KanjiVG length median";
constexpr const char* LENGTH_P95 = "path length / KanjiVG length 95th percentile";
constexpr const char* LENGTH_MAX = "path length / KanjiVG length maximum";
constexpr const char* TRACER_MET = "tracer met";
constexpr const char* JUDGE_STROKES = "second judge strokes";
constexpr const char* JUDGE_PASSES = "second judge passes";
constexpr const char* JUDGE_FAILS_LISTED = "second judge press or run-back fails, listed exceptions";
constexpr const char* JUDGE_FAILS_UNLISTED = "second judge press or run-back fails, not listed";
constexpr const char* JUDGE_RELEASE_FAILS = "second judge release fails";
constexpr const char* JUDGE_RELEASE_FAILS_UNLISTED = "second judge release fails, not listed";
constexpr const char* RUNNING_BACK = "strokes running back up another";
constexpr const char* JUDGE_START_MEDIAN = "second judge start sum median";
constexpr const char* JUDGE_START_P95 = "second judge start sum 95th percentile";
constexpr const char* JUDGE_START_MAX = "second judge start sum maximum";
constexpr const char* JUDGE_END_MEDIAN = "second judge end sum median";
constexpr const char* JUDGE_END_P95 = "second judge end sum 95th percentile";
constexpr const char* JUDGE_END_MAX = "second judge end sum maximum";
// Has to stay the last header line written: the reader takes the first blank line after it as the
// end of the header.
constexpr const char* JUDGE_MET = "second judge met";
// The reader finds the stroke lines by this exact text with a colon after it. The columns named
// here are read by position, so a change to their order must be made in the writer's and the
// reader's loops together.
constexpr const char* STROKE_SECTION = "Every stroke: kanji, stroke, press x y, release x y, start sum, end sum, "
                                       "retrace, KanjiVG retrace, length, KanjiVG length, second judge press x y, "
                                       "release x y, start sum, end sum, run back, along stroke";

// Rounds to the given decimals, so 12.34 becomes 12.3. An extremely large value would be cut off
// at the buffer's size and not run past it.
std::string number(double v, int decimals = 1) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

// The fixed widths line the columns up from one kanji to the next. The kanji is joined on outside
// the buffer, so its byte length does not matter to the size of `text`.
std::string kanjiLine(const KanjiQuality& q) {
    char text[160];
    std::snprintf(text, sizeof text, "%2d strokes  skeleton painted %7.2f%% (%d of %d)  off the ink %6.2f%% (%d of %d)",
                  q.strokeCount, q.coverage() * 100, q.skeletonPainted, q.skeletonPixels, q.offInk() * 100,
                  q.paintedOffInk, q.paintedPixels);
    std::string line = q.kanji + "  " + text;
    if (q.strokeEndsOffInk > 0) line += "  stroke ends off the ink: " + std::to_string(q.strokeEndsOffInk);
    return line;
}

} // namespace

QualitySummary writeQualityReport(const std::filesystem::path& file, const std::vector<KanjiQuality>& qualities,
                                  const std::vector<LeftOutKanji>& leftOut, std::optional<double> generationSeconds) {
    // The verdicts and figures in the file come from this one summary, which is also returned, so
    // a caller sees the values unrounded.
    const QualitySummary s = summarizeQuality(qualities);
    std::ostringstream out;
    out << "Mojitan curriculum: fit of the stroke data to the model kanji\n";
    out << "Shares over the kanji measured; percentiles by nearest rank.\n";
    out << "Limits: skeleton painted median >= " << percent(COVERAGE_MEDIAN_MIN) << ", 5th percentile >= "
        << percent(COVERAGE_P5_MIN) << "; paint more than " << OFF_INK_DISTANCE << " px off the ink median <= "
        << percent(OFF_INK_MEDIAN_MAX) << ", 95th percentile <= " << percent(OFF_INK_P95_MAX)
        << "; every stroke's first and last point on the ink.\n\n";
    out << KANJI_MEASURED << ": " << s.kanjiCount << "\n";
    out << KANJI_LEFT_OUT << ": " << leftOut.size() << "\n";
    out << ENDS_OFF_INK << ": " << s.kanjiWithEndsOffInk << "\n";
    out << COVERAGE_MEDIAN << ": " << percent(s.coverageMedian) << "\n";
    out << COVERAGE_P5 << ": " << percent(s.coverageP5) << "\n";
    out << COVERAGE_P10 << ": " << percent(s.coverageP10) << "\n";
    out << COVERAGE_MIN << ": " << percent(s.coverageMin) << "\n";
    out << OFF_INK_MEDIAN << ": " << percent(s.offInkMedian) << "\n";
    out << OFF_INK_P95 << ": " << percent(s.offInkP95) << "\n";
    out << OFF_INK_MAX << ": " << percent(s.offInkMax) << "\n";
    // Written only when a time is given, and not among the names the reader asks for, so a report
    // without it reads the same.
    if (generationSeconds) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f s", *generationSeconds);
        out << "generation time: " << text << "\n";
    }
    out << THRESHOLDS << ": " << (s.thresholdsMet() ? "yes" : "no") << "\n";
    out << STROKES_JUDGED << ": " << s.strokesJudged << "\n";
    // The share in brackets is for people: the reader's stoi stops at the space after the count.
    // With no strokes judged the share is written as 0 and nothing is divided.
    out << TRACER_PASSES << ": " << s.tracerPasses << " ("
        << percent(s.strokesJudged ? static_cast<double>(s.tracerPasses) / s.strokesJudged : 0) << ")\n";
    out << TRACER_FAILS_LISTED << ": " << s.tracerFailsListed << "\n";
    out << TRACER_FAILS_UNLISTED << ": " << s.tracerFailsUnlisted << "\n";
    out << WRONG_ORDER_CHECKED << ": " << s.wrongOrderChecked << "\n";
    out << WRONG_ORDER_ACCEPTED << ": " << s.wrongOrderAccepted << "\n";
    out << RETRACING << ": " << s.strokesRetracing << "\n";
    out << RETRACE_MAX << ": " << number(s.retraceMax) << " px\n";
    out << LENGTH_MEDIAN << ": " << number(s.lengthRatioMedian, 3) << "\n";
    out << LENGTH_P95 << ": " << number(s.lengthRatioP95, 3) << "\n";
    out << LENGTH_MAX << ": " << number(s.lengthRatioMax, 3) << "\n";
    out << TRACER_MET << ": " << (s.tracerMet() ? "yes" : "no") << "\n";
    out << JUDGE_STROKES << ": " << s.judgeStrokes << "\n";
    out << JUDGE_PASSES << ": " << s.judgePasses << " ("
        << percent(s.judgeStrokes ? static_cast<double>(s.judgePasses) / s.judgeStrokes : 0) << ")\n";
    out << JUDGE_FAILS_LISTED << ": " << s.judgeFailsListed << "\n";
    out << JUDGE_FAILS_UNLISTED << ": " << s.judgeFailsUnlisted << "\n";
    out << JUDGE_RELEASE_FAILS << ": " << s.judgeReleaseFails << "\n";
    out << JUDGE_RELEASE_FAILS_UNLISTED << ": " << s.judgeReleaseFailsUnlisted << "\n";
    out << RUNNING_BACK << ": " << s.strokesRunningBack << "\n";
    out << JUDGE_START_MEDIAN << ": " << number(s.judgeStartMedian) << "\n";
    out << JUDGE_START_P95 << ": " << number(s.judgeStartP95) << "\n";
    out << JUDGE_START_MAX << ": " << number(s.judgeStartMax) << "\n";
    out << JUDGE_END_MEDIAN << ": " << number(s.judgeEndMedian) << "\n";
    out << JUDGE_END_P95 << ": " << number(s.judgeEndP95) << "\n";
    out << JUDGE_END_MAX << ": " << number(s.judgeEndMax) << "\n";
    out << JUDGE_MET << ": " << (s.judgeMet() ? "yes" : "no") << "\n";

    out << "\nThe tracer presses at KanjiVG's stroke start mapped onto the glyph and carried back to the ink's tip, "
           "releases at its end carried on to the tip, or on the stroke its ink joins there; it passes when the start sum < "
        << TRACER_START_LIMIT << " and the end sum < " << TRACER_END_LIMIT
        << ". A press at the next stroke's start must fail (sum >= " << layout::START_TOLERANCE
        << ") wherever the two glyph starts lie more than " << WRONG_ORDER_APART
        << " apart. A stroke retraces when its longest stretch run back over itself exceeds KanjiVG's by more than "
        << RETRACE_LIMIT << " px.\n";
    out << "The second judge shares no code with the fitting: it presses at KanjiVG's own start and releases at "
           "its own end, mapped by one affine map per kanji fitted onto the glyph's centre line and a similarity "
           "per stroke, the end carried on along that centre line by the judge's own walk (an end off the ink "
           "first brought onto the stroke's own centre line with its last stretch), and passes when the start sum < "
        << layout::START_TOLERANCE << " and the end sum < " << layout::END_TOLERANCE
        << ", as the programs judge. It also fails a stroke whose opening run lies along another stroke's course "
           "in the opposite direction for "
        << RUN_BACK_MIN << " px or more.\n";
    out << "\nStrokes the tracers fail or that retrace, per kanji:\n";
    for (const KanjiQuality& q : qualities) {
        std::string line;
        // The line collects only what went wrong, and a kanji with an empty line is left out of
        // the section. The second judge's figures are optional for a stroke, hence the bounds test
        // before `judged` is indexed.
        for (size_t k = 0; k < q.traces.size(); ++k) {
            const StrokeTrace& t = q.traces[k];
            const bool listed = isTracerException(q.kanji, static_cast<int>(k + 1));
            std::string problems;
            if (!t.startPasses()) problems += " start " + number(t.startSum);
            if (!t.endPasses()) problems += " end " + number(t.endSum);
            if (t.wrongOrderPasses) problems += " next stroke's start accepted";
            if (t.retraces()) problems += " retraces " + number(t.retrace) + " px";
            if (!problems.empty()) line += "  " + std::to_string(k + 1) + ":" + problems + (listed ? " (listed)" : "");
            if (k >= q.judged.size()) continue;
            const JudgedStroke& j = q.judged[k];
            std::string judged;
            if (!j.startPasses()) judged += " start " + number(j.startSum);
            if (!j.endPasses()) judged += " end " + number(j.endSum);
            if (j.runsBack())
                judged += " runs back up stroke " + std::to_string(j.runBackAlong) + " for " + number(j.runBack) + " px";
            if (!judged.empty())
                line += "  " + std::to_string(k + 1) + ": second judge" + judged +
                        (isJudgeException(q.kanji, static_cast<int>(k + 1)) ? " (listed)" : "");
        }
        if (!line.empty()) out << q.kanji << line << "\n";
    }
    out << "\nLeft out (" << leftOut.size() << "):\n";
    for (const LeftOutKanji& k : leftOut) out << k.kanji << "  " << k.problem << "\n";
    const std::vector<std::size_t> worst = worstKanji(qualities);
    out << "\nThe " << worst.size() << " worst:\n";
    for (std::size_t i : worst) out << kanjiLine(qualities[i]) << "\n";
    out << "\nEvery kanji (" << qualities.size() << "):\n";
    for (const KanjiQuality& q : qualities) out << kanjiLine(q) << "\n";
    out << "\n" << STROKE_SECTION << ":\n";
    for (const KanjiQuality& q : qualities)
        for (size_t k = 0; k < q.traces.size() && k < q.tracer.size(); ++k) {
            const StrokeTrace& t = q.traces[k];
            const TracerPoints& p = q.tracer[k];
            out << q.kanji << " " << k + 1 << " " << number(p.press.x) << " " << number(p.press.y) << " "
                << number(p.release.x) << " " << number(p.release.y) << " " << number(t.startSum) << " "
                << number(t.endSum) << " " << number(t.retrace) << " " << number(t.sourceRetrace) << " "
                << number(t.length) << " " << number(t.sourceLength);
            if (k < q.judged.size()) {
                const JudgedStroke& j = q.judged[k];
                out << " " << number(j.press.x) << " " << number(j.press.y) << " " << number(j.release.x) << " "
                    << number(j.release.y) << " " << number(j.startSum) << " " << number(j.endSum) << " "
                    << number(j.runBack) << " " << j.runBackAlong;
            }
            out << "\n";
        }

    // The whole text is put together before the file is opened, so an exception on the way leaves
    // an older report in place. Binary mode keeps line ends as a bare newline on Windows too; a
    // carriage return would stop the reader from seeing blank lines and the stroke heading.
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream << out.str();
    // Closing first flushes what is still buffered, so a full disk is caught by the test below, as
    // is a file that could not be opened.
    stream.close();
    if (!stream) throw std::runtime_error("cannot write the report " + file.string());
    return s;
}

// Reads in two stages: first the lines are sorted into header pairs and stroke lines, then the
// figures are picked from the header by name, so the order of the header lines matters only for
// its last one. The figures come back rounded as they were printed.
QualityReportFigures readQualityReport(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) throw std::runtime_error("cannot read the report " + file.string());
    std::map<std::string, std::string> header;
    QualityReportFigures f;
    bool inHeader = true, inStrokes = false;
    for (std::string line; std::getline(stream, line);) {
        // A blank line alone does not end the header, because one already follows the limits at
        // the top of the report. Without a line for JUDGE_MET the header never ends and no stroke
        // line is read.
        if (inHeader && line.empty() && header.count(JUDGE_MET)) inHeader = false;
        if (inHeader) {
            // The introduction's lines may also contain the separator, which only adds entries
            // that are never asked for. Once the header is over, the sections before the stroke
            // heading match none of the branches and are passed over.
            const size_t colon = line.find(": ");
            if (colon != std::string::npos) header[line.substr(0, colon)] = line.substr(colon + 2);
        } else if (line == std::string(STROKE_SECTION) + ":") {
            inStrokes = true;
        } else if (inStrokes && !line.empty()) {
            std::istringstream fields(line);
            std::string kanji;
            int stroke = 0;
            QualityReportFigures::StrokeLine s;
            // Read only to step over their columns; of these figures, just KanjiVG's own retrace
            // is kept.
            double startSum, endSum, retrace, length, sourceLength;
            fields >> kanji >> stroke >> s.tracer.press.x >> s.tracer.press.y >> s.tracer.release.x >>
                s.tracer.release.y >> startSum >> endSum >> retrace >> s.sourceRetrace >> length >> sourceLength;
            // Must come before the second judge's points are tried: those may be missing, which
            // puts the stream into a failed state without the line being bad.
            if (!fields || stroke < 1) throw std::runtime_error("the report " + file.string() + " has a bad stroke line: " + line);
            // The second judge's points follow where it judged the stroke.
            TracerPoints judge;
            if (fields >> judge.press.x >> judge.press.y >> judge.release.x >> judge.release.y) s.judge = judge;
            std::vector<QualityReportFigures::StrokeLine>& strokes = f.strokes[kanji];
            // A stroke's number must be one more than those already stored: stroke 3 needs two
            // before it. This catches gaps and repeats, and also a kanji that appears twice in the
            // report, whose second stroke 1 meets a list that is not empty.
            if (static_cast<int>(strokes.size()) != stroke - 1)
                throw std::runtime_error("the report " + file.string() + " lists the strokes of " + kanji + " out of order");
            strokes.push_back(s);
        }
    }
    // A missing header line is an error that names the line, not a silent zero that could pass for
    // a good figure.
    auto text = [&](const char* name) {
        auto it = header.find(name);
        if (it == header.end()) throw std::runtime_error("the report " + file.string() + " has no line \"" + name + "\"");
        return it->second;
    };
    // stoi and stod read the leading number and ignore what follows, so the bracketed share, the
    // percent sign and the px unit need no stripping. A value that does not start with a number
    // makes them throw.
    auto whole = [&](const char* name) { return std::stoi(text(name)); };
    auto share = [&](const char* name) { return std::stod(text(name)) / 100.0; };
    f.summary.kanjiCount = whole(KANJI_MEASURED);
    f.leftOutCount = whole(KANJI_LEFT_OUT);
    f.summary.kanjiWithEndsOffInk = whole(ENDS_OFF_INK);
    f.summary.coverageMedian = share(COVERAGE_MEDIAN);
    f.summary.coverageP5 = share(COVERAGE_P5);
    f.summary.coverageP10 = share(COVERAGE_P10);
    f.summary.coverageMin = share(COVERAGE_MIN);
    f.summary.offInkMedian = share(OFF_INK_MEDIAN);
    f.summary.offInkP95 = share(OFF_INK_P95);
    f.summary.offInkMax = share(OFF_INK_MAX);
    // The written verdict is taken over and not worked out again, since rounding could tip it:
    // against a limit of 98.00%, a median of 0.97996 fails but is printed as 98.00%.
    f.thresholdsMet = text(THRESHOLDS) == "yes";
    f.summary.strokesJudged = whole(STROKES_JUDGED);
    f.summary.tracerPasses = whole(TRACER_PASSES);
    f.summary.tracerFailsListed = whole(TRACER_FAILS_LISTED);
    f.summary.tracerFailsUnlisted = whole(TRACER_FAILS_UNLISTED);
    f.summary.wrongOrderChecked = whole(WRONG_ORDER_CHECKED);
    f.summary.wrongOrderAccepted = whole(WRONG_ORDER_ACCEPTED);
    f.summary.strokesRetracing = whole(RETRACING);
    // Lengths and ratios are plain numbers and must not go through `share`, which would divide
    // them by 100.
    f.summary.retraceMax = std::stod(text(RETRACE_MAX));
    f.summary.lengthRatioMedian = std::stod(text(LENGTH_MEDIAN));
    f.summary.lengthRatioP95 = std::stod(text(LENGTH_P95));
    f.summary.lengthRatioMax = std::stod(text(LENGTH_MAX));
    f.summary.judgeStrokes = whole(JUDGE_STROKES);
    f.summary.judgePasses = whole(JUDGE_PASSES);
    f.summary.judgeFailsListed = whole(JUDGE_FAILS_LISTED);
    f.summary.judgeFailsUnlisted = whole(JUDGE_FAILS_UNLISTED);
    f.summary.judgeReleaseFails = whole(JUDGE_RELEASE_FAILS);
    f.summary.judgeReleaseFailsUnlisted = whole(JUDGE_RELEASE_FAILS_UNLISTED);
    f.summary.strokesRunningBack = whole(RUNNING_BACK);
    f.summary.judgeStartMedian = std::stod(text(JUDGE_START_MEDIAN));
    f.summary.judgeStartP95 = std::stod(text(JUDGE_START_P95));
    f.summary.judgeStartMax = std::stod(text(JUDGE_START_MAX));
    f.summary.judgeEndMedian = std::stod(text(JUDGE_END_MEDIAN));
    f.summary.judgeEndP95 = std::stod(text(JUDGE_END_P95));
    f.summary.judgeEndMax = std::stod(text(JUDGE_END_MAX));
    return f;
}

} // namespace mojitan::curriculum
