/*
 * Measures how closely stroke data follows the model glyphs, and writes and reads a text report of
 * the result. For each kanji the strokes are painted with the programs' brush, and the painted
 * pixels are compared with the glyph's skeleton and ink. The counts become shares, the shares of
 * all kanji become percentiles, and these are held against fixed limits. The report carries the
 * summary as "name: value" lines that the reader looks up again, so writer and reader must change
 * together.
 */
#include "tools/curriculum/quality.h"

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
#include "tools/curriculum/glyph_field.h"
#include "tools/curriculum/glyph_ink.h"

namespace mojitan::curriculum {

namespace {

// Halves go up for negative values too: 2.5 becomes 3 and -0.5 becomes 0.
int toPixel(double v) { return static_cast<int>(std::floor(v + 0.5)); }

// Every pixel the programs' brush paints for all strokes, as a drawing surface shows it.
std::vector<std::uint8_t> paintedPixels(const KanjiStrokes& loaded) {
    thread_local Surface surface;  // one per worker: a fresh one per kanji costs more than clearing
    // The surface still holds the last kanji measured on this thread, whose paint would otherwise
    // count for this one.
    surface.clear(Rgb{255, 255, 255});
    for (int s = 1; s <= loaded.strokeCount; ++s)
        if (paintStroke(loaded, s, [&](float x, float y) {
                // Brush dabs overlap along a stroke and where strokes cross. Painting them on a
                // surface first makes each pixel count once.
                surface.drawEllipse(x, y, BRUSH_RADIUS, 1, BRUSH_COLOUR, Fill::FILLED);
            }) == StrokePaint::KANJI_ENDED)
            break;
    std::vector<std::uint8_t> painted(static_cast<size_t>(DRAWING_WIDTH) * DRAWING_HEIGHT);
    const Rgb* pixels = surface.pixels();
    // Only exact black counts as paint, so this relies on BRUSH_COLOUR showing as black on the
    // surface.
    for (size_t i = 0; i < painted.size(); ++i) painted[i] = pixels[i] == Rgb{0, 0, 0} ? 1 : 0;
    return painted;
}

// Takes the smallest value that has at least the given share of the list at or below it, without
// interpolation. Of 30 values, share 0.05 gives 1.5, rounded up to the 2nd smallest; of 4 values
// the median is the 2nd. An empty list gives 0. The list is passed by value because it is sorted
// here.
double nearestRank(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t rank = static_cast<size_t>(std::max(1.0, std::ceil(share * static_cast<double>(values.size()))));
    return values[std::min(rank, values.size()) - 1];
}

std::string percent(double share) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f%%", share * 100.0);
    return text;
}

} // namespace

// A glyph without skeleton pixels has nothing to miss and counts as fully covered, which also
// avoids a division by zero.
double KanjiQuality::coverage() const {
    return skeletonPixels > 0 ? static_cast<double>(skeletonPainted) / skeletonPixels : 1.0;
}
// With nothing painted the share is 0; such a kanji still shows up through its coverage.
double KanjiQuality::offInk() const {
    return paintedPixels > 0 ? static_cast<double>(paintedOffInk) / paintedPixels : 0.0;
}
double KanjiQuality::badness() const { return (strokeEndsOffInk > 0 ? 1.0 : 0.0) + (1.0 - coverage()) + offInk(); }

// Checks the stroke ends from the data and the rest from the painted pixels. It runs on several
// threads at once: its counts are local, the table of offsets is initialised once under the
// language's own guard, and the painting surface belongs to the thread.
KanjiQuality measureKanji(const std::string& kanjiUtf8, const GlyphInk& glyph, const KanjiStrokes& loaded) {
    KanjiQuality q;
    q.kanji = kanjiUtf8;
    q.strokeCount = loaded.strokeCount;
    const GlyphField field = makeGlyphField(glyph, SKELETON);
    // Off the ink: no ink pixel within OFF_INK_DISTANCE. Only painted pixels ask, so a look
    // around each of them is cheaper than a distance map of the whole field.
    static const std::vector<std::pair<int, int>> nearby = [] {
        // The pixel itself comes first, so one lying on ink is settled with a single look.
        std::vector<std::pair<int, int>> offsets{{0, 0}};
        const int r = static_cast<int>(OFF_INK_DISTANCE);
        // Cuts a square down to a disc, with its rim included. For a distance of 2, the offset (2,
        // 0) would stay and (2, 1) would go, since 5 is more than 4.
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx)
                if ((dx || dy) && dx * dx + dy * dy <= OFF_INK_DISTANCE * OFF_INK_DISTANCE) offsets.push_back({dx, dy});
        return offsets;
    }();
    auto offInk = [&](int x, int y) {
        for (const auto& [dx, dy] : nearby)
            if (field.inkAt(x + dx, y + dy)) return false;
        return true;
    };
    // Slot 0 is not used for a stroke, and the second condition keeps the index inside the arrays
    // if the count is too large.
    for (int s = 1; s <= loaded.strokeCount && s < STROKE_SLOTS; ++s) {
        const StrokePoint first = loaded.points[static_cast<size_t>(s)][1];
        const StrokePoint last = loaded.endPoints[static_cast<size_t>(s)];
        // Counts points, not strokes, so one stroke can add 2. The pixel itself must be ink here;
        // the tolerance of OFF_INK_DISTANCE applies only to paint.
        for (const StrokePoint& p : {first, last})
            if (!glyph.ink(toPixel(p.x), toPixel(p.y))) ++q.strokeEndsOffInk;
    }
    const std::vector<std::uint8_t> painted = paintedPixels(loaded);
    for (int y = 0; y < DRAWING_HEIGHT; ++y)
        for (int x = 0; x < DRAWING_WIDTH; ++x) {
            const bool inField = field.contains(x, y);
            const bool paint = painted[static_cast<size_t>(y) * DRAWING_WIDTH + x] != 0;
            // The field is smaller than the drawing area, so its index is used only after the
            // contains test.
            if (inField && field.skeleton[field.index(x, y)]) {
                ++q.skeletonPixels;
                if (paint) ++q.skeletonPainted;
            }
            // Has to come after the skeleton count, because skeleton pixels left unpainted belong
            // in the total that coverage divides by.
            if (!paint) continue;
            ++q.paintedPixels;
            // Beyond the field (its margin around the ink) every pixel is far off the ink.
            if (!inField || offInk(x, y)) ++q.paintedOffInk;
        }
    return q;
}

std::vector<KanjiQuality> measureKanjiList(const std::vector<std::string>& kanjiUtf8,
                                           const std::vector<KanjiStrokes>& loaded, int threads) {
    if (kanjiUtf8.size() != loaded.size()) throw std::invalid_argument("one loaded stroke set per kanji");
    // Sized in advance so that each call writes only its own element. The threads then need no
    // lock, and the results keep the order of the input whichever kanji finishes first.
    std::vector<KanjiQuality> results(kanjiUtf8.size());
    // The last argument rethrows the current exception, so a glyph that fails ends the measurement
    // instead of leaving an empty result. A bare throw works only while an exception is being
    // handled, so the handler has to be called from inside a catch block.
    forEachModelGlyph(
        kanjiUtf8, threads,
        [&](std::size_t i, const GlyphInk& glyph) { results[i] = measureKanji(kanjiUtf8[i], glyph, loaded[i]); },
        [](std::size_t, const std::exception&) { throw; });
    return results;
}

// Values equal to a limit pass, and an empty list does not. The 10th percentile, the minimum and
// the maximum are reported but not judged.
bool QualitySummary::thresholdsMet() const {
    return kanjiCount > 0 && kanjiWithEndsOffInk == 0 && coverageMedian >= COVERAGE_MEDIAN_MIN &&
           coverageP5 >= COVERAGE_P5_MIN && offInkMedian <= OFF_INK_MEDIAN_MAX && offInkP95 <= OFF_INK_P95_MAX;
}

QualitySummary summarizeQuality(const std::vector<KanjiQuality>& qualities) {
    QualitySummary s;
    s.kanjiCount = static_cast<int>(qualities.size());
    std::vector<double> coverage, offInk;
    for (const KanjiQuality& q : qualities) {
        if (q.strokeEndsOffInk > 0) ++s.kanjiWithEndsOffInk;
        coverage.push_back(q.coverage());
        offInk.push_back(q.offInk());
    }
    // The minimum and maximum below would read past the end of an empty list.
    if (qualities.empty()) return s;
    s.coverageMedian = nearestRank(coverage, 0.5);
    // Low coverage is the bad side, so its lower tail is taken; for paint off the ink it is the
    // upper tail, the 95th percentile.
    s.coverageP5 = nearestRank(coverage, 0.05);
    s.coverageP10 = nearestRank(coverage, 0.10);
    s.coverageMin = *std::min_element(coverage.begin(), coverage.end());
    s.offInkMedian = nearestRank(offInk, 0.5);
    s.offInkP95 = nearestRank(offInk, 0.95);
    s.offInkMax = *std::max_element(offInk.begin(), offInk.end());
    return s;
}

// Returns indices into the given list, worst first. The stable sort keeps kanji of equal badness
// in list order, so the same input gives the same report. A count of zero or less gives an empty
// result.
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
constexpr const char* KANJI_LEFT_OUT = "kanji left out";
constexpr const char* ENDS_OFF_INK = "kanji with a stroke end off the ink";
constexpr const char* COVERAGE_MEDIAN = "skeleton painted median";
constexpr const char* COVERAGE_P5 = "skeleton painted 5th percentile";
constexpr const char* COVERAGE_P10 = "skeleton painted 10th percentile";
constexpr const char* COVERAGE_MIN = "skeleton painted minimum";
constexpr const char* OFF_INK_MEDIAN = "paint off the ink median";
constexpr const char* OFF_INK_P95 = "paint off the ink 95th percentile";
constexpr const char* OFF_INK_MAX = "paint off the ink maximum";
// Also marks the end of the header: the reader stops at the first empty line after it, so it has
// to be the last figure written. No name here may contain a colon followed by a space, because the
// reader splits there.
constexpr const char* THRESHOLDS = "thresholds met";

// Fixed field widths keep the figures in columns. The kanji is joined on as a string, outside the
// fixed buffer.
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

// Builds the whole text in memory before opening the file, and returns the summary so that the
// caller need not compute it again.
QualitySummary writeQualityReport(const std::filesystem::path& file, const std::vector<KanjiQuality>& qualities,
                                  const std::vector<LeftOutKanji>& leftOut, std::optional<double> generationSeconds) {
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
    if (generationSeconds) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f s", *generationSeconds);
        out << "generation time: " << text << "\n";
    }
    // Judged on the exact figures, not the two decimals printed above. A median just under its
    // limit can print as equal to it and still give "no".
    out << THRESHOLDS << ": " << (s.thresholdsMet() ? "yes" : "no") << "\n";

    out << "\nLeft out (" << leftOut.size() << "):\n";
    for (const LeftOutKanji& k : leftOut) out << k.kanji << "  " << k.problem << "\n";
    const std::vector<std::size_t> worst = worstKanji(qualities);
    out << "\nThe " << worst.size() << " worst:\n";
    for (std::size_t i : worst) out << kanjiLine(qualities[i]) << "\n";
    out << "\nEvery kanji (" << qualities.size() << "):\n";
    for (const KanjiQuality& q : qualities) out << kanjiLine(q) << "\n";

    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream << out.str();
    // Closing flushes the rest, so the check below covers a failed open, a failed write and a
    // failed flush alike.
    stream.close();
    if (!stream) throw std::runtime_error("cannot write the report " + file.string());
    return s;
}

QualityReportFigures readQualityReport(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) throw std::runtime_error("cannot read the report " + file.string());
    std::map<std::string, std::string> header;
    for (std::string line; std::getline(stream, line);) {
        // The introduction ends with an empty line too, before any figure, so an empty line counts
        // as the end only once the verdict has been read.
        if (line.empty() && header.count(THRESHOLDS)) break;
        const size_t colon = line.find(": ");
        // Lines of the introduction with a colon are stored as well, but nothing asks for them.
        if (colon != std::string::npos) header[line.substr(0, colon)] = line.substr(colon + 2);
    }
    auto text = [&](const char* name) {
        auto it = header.find(name);
        if (it == header.end()) throw std::runtime_error("the report " + file.string() + " has no line \"" + name + "\"");
        return it->second;
    };
    auto whole = [&](const char* name) { return std::stoi(text(name)); };
    // The conversion stops at the percent sign: "98.77%" gives 98.77 and then 0.9877. Shares come
    // back rounded to the four decimals that the report keeps.
    auto share = [&](const char* name) { return std::stod(text(name)) / 100.0; };
    QualityReportFigures f;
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
    // Taken from the written verdict, since judging the rounded shares again could turn out
    // differently.
    f.thresholdsMet = text(THRESHOLDS) == "yes";
    return f;
}

} // namespace mojitan::curriculum
