#pragma once
// How well a kanji's stroke data sits on its model glyph, measured on the data as the
// programs load it and painted with the programs' own brush; the report over all kanji and
// the choice of the worst ones (drawn by output/contact_sheet.h).

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shared/strokes/kanji_strokes.h"
#include "tools/curriculum/checks/independent_judge.h"
#include "tools/curriculum/checks/stroke_tracer.h"
#include "tools/curriculum/fitting/stroke_fitting.h"

namespace mojitan::curriculum {

// Thresholds over all kanji; shares are 0–1.
constexpr double COVERAGE_MEDIAN_MIN = 0.97;
constexpr double COVERAGE_P5_MIN = 0.92;
constexpr double OFF_INK_MEDIAN_MAX = 0.03;
constexpr double OFF_INK_P95_MAX = 0.06;
// Painted pixels farther than this from the nearest ink pixel count as off the ink.
constexpr double OFF_INK_DISTANCE = 3.0;

struct KanjiQuality {
    std::string kanji;        // UTF-8
    int strokeCount = 0;
    int strokeEndsOffInk = 0; // first and last points (of all strokes) not on an ink pixel
    int skeletonPixels = 0;   // the glyph's skeleton, spurs shorter than the brush radius pruned
    int skeletonPainted = 0;
    int paintedPixels = 0;    // every pixel the brush painted, all strokes together
    int paintedOffInk = 0;    // of those, farther than OFF_INK_DISTANCE from the ink
    std::vector<TracerPoints> tracer;  // per stroke, where a child presses and releases
    std::vector<StrokeTrace> traces;   // per stroke, the data judged against the tracer
    std::vector<JudgedStroke> judged;  // per stroke, the second judge (independent_judge.h)
    double coverage() const;  // skeletonPainted / skeletonPixels (1 for an empty skeleton)
    double offInk() const;    // paintedOffInk / paintedPixels (0 when nothing was painted)
    // Orders the worst first: a stroke end off the ink, then missed skeleton plus paint off the ink.
    double badness() const;
};

// Paints every loaded stroke with paintStroke, each disc drawn with
// Surface::drawEllipse(x, y, 10, 1, 0, filled), and compares the paint with the glyph.
// Thread-safe (the glyph must have been rendered already).
KanjiQuality measureKanji(const std::string& kanjiUtf8, const GlyphInk& glyph, const KanjiStrokes& loaded);

// Measures many kanji: renders each glyph on the calling thread (renderModelGlyph) and
// measures on `threads` workers. kanjiUtf8[i] belongs to loaded[i]. A kanji whose glyph cannot
// be rendered throws, as renderModelGlyph does.
std::vector<KanjiQuality> measureKanjiList(const std::vector<std::string>& kanjiUtf8,
                                           const std::vector<KanjiStrokes>& loaded, int threads = 2);

// Figures over all measured kanji. Percentiles by nearest rank over the ascending values
// (p5 = the ceil(0.05 n)-th smallest).
struct QualitySummary {
    int kanjiCount = 0;
    int kanjiWithEndsOffInk = 0;
    double coverageMedian = 0, coverageP5 = 0, coverageP10 = 0, coverageMin = 0;
    double offInkMedian = 0, offInkP95 = 0, offInkMax = 0;
    // The tracers over every stroke. A stroke fails when the correct tracer fails, a press at
    // the next stroke's start is accepted, or it retraces; listed: in tracerExceptions().
    int strokesJudged = 0, tracerPasses = 0, tracerFailsListed = 0, tracerFailsUnlisted = 0;
    int wrongOrderChecked = 0, wrongOrderAccepted = 0;
    int strokesRetracing = 0;
    double retraceMax = 0;  // px, the longest retraced stretch of any stroke
    // A stroke's path length against its KanjiVG stroke's mapped length.
    double lengthRatioMedian = 0, lengthRatioP95 = 0, lengthRatioMax = 0;
    // The second judge: presses and releases at KanjiVG's own ends, the programs' limits.
    // A press that fails or an opening run back up another stroke counts as listed or not
    // (judgeExceptions()); a release that fails counts apart, listed or not
    // (judgeReleaseExceptions()).
    int judgeStrokes = 0, judgePasses = 0, judgeFailsListed = 0, judgeFailsUnlisted = 0, judgeReleaseFails = 0;
    int judgeReleaseFailsUnlisted = 0;
    int strokesRunningBack = 0;
    double judgeStartMedian = 0, judgeStartP95 = 0, judgeStartMax = 0;
    double judgeEndMedian = 0, judgeEndP95 = 0, judgeEndMax = 0;
    bool thresholdsMet() const;  // every end on the ink and the four figures within their limits
    bool tracerMet() const;      // every stroke that fails is a listed exception
    bool judgeMet() const;       // every press, run-back or release it fails is listed
};
QualitySummary summarizeQuality(const std::vector<KanjiQuality>& qualities);

// A kanji that was left out of the data, and why.
struct LeftOutKanji {
    std::string kanji;  // UTF-8
    std::string problem;
};

constexpr int WORST_LISTED = 40;

// Writes the report (UTF-8, LF): a header of "name: value" lines (see readQualityReport), the
// left-out kanji, the WORST_LISTED worst kanji, then one line per kanji. Returns the summary.
// Throws std::runtime_error when the file cannot be written.
QualitySummary writeQualityReport(const std::filesystem::path& file, const std::vector<KanjiQuality>& qualities,
                                  const std::vector<LeftOutKanji>& leftOut,
                                  std::optional<double> generationSeconds = std::nullopt);

// The header figures of a written report, as a test reads them back; shares 0–1.
// Throws std::runtime_error when the file is missing or its header is incomplete.
struct QualityReportFigures {
    QualitySummary summary;
    // Per kanji (UTF-8), per stroke: the tracer's points and KanjiVG's own retrace.
    struct StrokeLine {
        TracerPoints tracer;
        double sourceRetrace = 0;
        TracerPoints judge;  // the second judge's press and release
    };
    std::map<std::string, std::vector<StrokeLine>> strokes;
    int leftOutCount = 0;
    bool thresholdsMet = false;  // as the generator judged them
};
QualityReportFigures readQualityReport(const std::filesystem::path& file);

// The worst kanji of the list (worst first), at most `count`.
std::vector<std::size_t> worstKanji(const std::vector<KanjiQuality>& qualities, int count = WORST_LISTED);

} // namespace mojitan::curriculum
