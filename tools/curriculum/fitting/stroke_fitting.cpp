#include "tools/curriculum/fitting/stroke_fitting.h"

#include <algorithm>
#include <cmath>

#include "shared/files/cp932.h"
#include "shared/strokes/kanji_strokes.h"
#include "tools/curriculum/fitting/brush_mask.h"
#include "tools/curriculum/fitting/opening_runs.h"
#include "tools/curriculum/fitting/pixel_geometry.h"
#include "tools/curriculum/fitting/ridge_fit.h"
#include "tools/curriculum/fitting/source_placement.h"
#include "tools/curriculum/fitting/stroke_sampling.h"
#include "tools/curriculum/fitting/stroke_tips.h"
#include "tools/curriculum/glyph/glyph_field.h"
#include "tools/curriculum/glyph/glyph_ink.h"

namespace mojitan::curriculum {

namespace {

// The share of a course's length that lies on the ink.
double inkShare(const GlyphField& field, const Polyline& course) {
    const Polyline dense = resampled(course, 1.0);
    size_t on = 0;
    for (const Point2& p : dense)
        if (field.insideAt(p.x, p.y) >= 0.5) ++on;
    return dense.empty() ? 0.0 : static_cast<double>(on) / static_cast<double>(dense.size());
}

// The skeleton pixels the brush paints along the fitted strokes.
int skeletonPainted(const GlyphField& field, const std::vector<Polyline>& strokes) {
    std::vector<std::uint8_t> painted(field.skeleton.size(), 0);
    const KanjiStrokes loaded = toKanjiStrokes(strokes);
    for (int s = 1; s <= loaded.strokeCount; ++s) paintStrokeMask(loaded, s, field, painted);
    int n = 0;
    for (size_t i = 0; i < painted.size(); ++i) n += painted[i] && field.skeleton[i];
    return n;
}

FittedKanji fitPlaced(const GlyphField& field, const std::vector<Polyline>& sourceStrokes,
                      const std::vector<AxisFit>& fits);

} // namespace

FittedKanji fitStrokes(const GlyphInk& glyph, const std::vector<Polyline>& sourceStrokes,
                       const FailingStrokes& strokesFailing) {
    FittedKanji result;
    if (sourceStrokes.empty()) {
        result.problem = "no strokes";
        return result;
    }
    if (sourceStrokes.size() > static_cast<size_t>(MAX_STROKES)) {
        result.problem = std::to_string(sourceStrokes.size()) + " strokes, more than the data can hold";
        return result;
    }
    const GlyphField field = makeGlyphField(glyph, INSIDE | SKELETON);
    if (field.inkPixels == 0) {
        result.problem = "the glyph has no ink";
        return result;
    }
    // The kanji placed the usual way, then others for a typeface that proportions parts apart
    // from KanjiVG: the parts' fits looking farther for their skeleton or starting from their
    // boxes, the whole kanji's fit alone, the parts without their inner parts, each of these
    // with every stroke then fitted on its own, and a radical wrapping round the rest (辶)
    // placed beside its enclosing stroke. The best cover of the glyph's skeleton wins, never
    // one with more strokes a child would fail or that run back over themselves.
    std::vector<PlacementChoice> choices{
        {}, {.partReach = 25.0}, {.partReach = 35.0}, {.byParts = false}, {.innerParts = false},
        {.strokeByStroke = true}, {.partReach = 25.0, .strokeByStroke = true},
        {.byParts = false, .strokeByStroke = true}, {.partReach = 35.0, .strokeByStroke = true},
        {.innerParts = false, .strokeByStroke = true}, {.partReach = 60.0, .strokeByStroke = true},
        {.strokeByStroke = true, .partBoxes = true}, {.barWarp = true}, {.strokeByStroke = true, .barWarp = true}};
    if (hasEnclosingStroke(sourceStrokes)) {
        choices.push_back({.besideEnclosingStroke = true});
        choices.push_back({.besideEnclosingStroke = true, .strokeByStroke = true});
    }
    // A fit that paints nearly all of the skeleton with every stroke passing is not bettered.
    constexpr double GOOD_ENOUGH = 0.99;
    int skeleton = 0;
    for (std::uint8_t on : field.skeleton) skeleton += on;
    int painted = 0, failing = 0;
    auto consider = [&](FittedKanji candidate) {
        if (!candidate.ok) {
            if (!result.ok && result.problem.empty()) result = std::move(candidate);
            return;
        }
        const int candidatePainted = skeletonPainted(field, candidate.strokes);
        const int candidateFailing = strokesFailing(candidate);
        // Kept when no worse by either count and better by one: as much cover with fewer
        // strokes failing wins too.
        const bool better = (candidateFailing <= failing && candidatePainted > painted) ||
                            (candidateFailing < failing && candidatePainted >= painted);
        if (!result.ok || better) {
            result = std::move(candidate);
            painted = candidatePainted, failing = candidateFailing;
        }
    };
    auto goodEnough = [&] { return result.ok && failing == 0 && painted >= GOOD_ENOUGH * skeleton; };
    const SkeletonLookup skeletonLookup(field);
    for (const PlacementChoice& choice : choices) {
        if (goodEnough()) break;
        consider(fitPlaced(field, sourceStrokes, placeSourceStrokes(skeletonLookup, sourceStrokes, choice)));
    }
    return result;
}

namespace {

FittedKanji fitPlaced(const GlyphField& field, const std::vector<Polyline>& sourceStrokes,
                      const std::vector<AxisFit>& fits) {
    FittedKanji result;
    RidgeFitter fitter(field);
    std::vector<Polyline> placed(sourceStrokes.size()), paths(sourceStrokes.size());
    for (size_t s = 0; s < sourceStrokes.size(); ++s) {
        for (const Point2& p : sourceStrokes[s]) placed[s].push_back(fits[s].apply(p));
        if (placed[s].empty()) {
            result.problem = "stroke " + std::to_string(s + 1) + " has no points";
            return result;
        }
        paths[s] = fitter.refineStroke(placed[s]);
    }

    // Two strokes on one glyph stroke, or a stroke across a hole: fit such a stroke again,
    // away from the others' ink. Claims: per pixel, the strokes whose line runs close by.
    constexpr int CLAIM_RADIUS = 5;
    std::vector<std::uint32_t> claims;
    auto claimAll = [&] {
        claims.assign(static_cast<size_t>(field.width) * field.height, 0);
        for (size_t s = 0; s < paths.size(); ++s)
            for (const Point2& p : paths[s]) {
                const int cx = static_cast<int>(std::lround(p.x)), cy = static_cast<int>(std::lround(p.y));
                for (int dy = -CLAIM_RADIUS; dy <= CLAIM_RADIUS; ++dy)
                    for (int dx = -CLAIM_RADIUS; dx <= CLAIM_RADIUS; ++dx)
                        if (dx * dx + dy * dy <= CLAIM_RADIUS * CLAIM_RADIUS && field.contains(cx + dx, cy + dy))
                            claims[field.index(cx + dx, cy + dy)] |= 1u << s;
            }
    };
    auto trouble = [&](size_t s, const Polyline& path) {
        if (path.size() < 2) return 1.0;
        size_t shared = 0, off = 0;
        const std::uint32_t others = ~(1u << s);
        for (const Point2& p : path) {
            const int x = static_cast<int>(std::lround(p.x)), y = static_cast<int>(std::lround(p.y));
            if (field.contains(x, y) && (claims[field.index(x, y)] & others) != 0) ++shared;
            if (field.insideAt(p.x, p.y) < 2.0) ++off;
        }
        const double n = static_cast<double>(path.size());
        return std::max(shared / n - 0.6, off / n - 0.12);
    };
    claimAll();
    for (size_t s = 0; s < paths.size(); ++s) {
        const double before = trouble(s, paths[s]);
        if (before <= 0) continue;
        fitter.avoid(&claims, 1u << s);
        Polyline again = fitter.refineStroke(placed[s]);
        fitter.avoid(nullptr, 0);
        if (trouble(s, again) < before) {
            paths[s] = std::move(again);
            claimAll();
        }
    }
    // A mapped stroke that misses the glyph's ink (a dot the typeface sets apart) is carried
    // over to where its fitted course found the ink, so that its ends are looked for there.
    for (size_t s = 0; s < placed.size(); ++s) {
        if (paths[s].size() < 2 || inkShare(field, placed[s]) >= 0.5) continue;
        Point2 shift{0, 0};
        for (const Point2& p : paths[s]) {
            Point2 nearest = placed[s].front();
            for (const Point2& q : placed[s])
                if (length(q - p) < length(nearest - p)) nearest = q;
            shift = shift + (p - nearest);
        }
        shift = (1.0 / static_cast<double>(paths[s].size())) * shift;
        for (Point2& p : placed[s]) p = p + shift;
    }
    // Then every end out to the glyph's stroke end.
    const CourseOwners owners = courseOwners(field, placed, claims);
    for (size_t s = 0; s < paths.size(); ++s) {
        if (paths[s].size() < 2) continue;
        fitter.avoid(&claims, 1u << s);
        paths[s] = endAtGlyphTips(field, paths[s], placed[s], &owners, static_cast<int>(s));
        fitter.avoid(nullptr, 0);
    }
    // No stroke opens by running back up a neighbour's ink, nor ends along another's opening.
    const std::vector<RunCut> cuts = withoutSharedRuns(paths, placed);

    for (size_t s = 0; s < paths.size(); ++s) {
        if (paths[s].size() < 2) {
            result.problem = "stroke " + std::to_string(s + 1) + " does not lie on the glyph";
            return result;
        }
        Polyline sampled = sampleStroke(withoutExcursions(paths[s]), field);
        if (sampled.size() < 2) {
            result.problem = "stroke " + std::to_string(s + 1) + " cannot be sampled onto the ink";
            return result;
        }
        result.strokes.push_back(std::move(sampled));
        TracerPoints tracer = tracerPoints(field, placed, s, owners);
        // The tip search that found the cut-off end would find it again.
        if (cuts[s].start > 0) tracer.press = paths[s].front();
        if (cuts[s].end > 0) tracer.release = paths[s].back();
        // To the tenth of a pixel the report carries, so that what is judged from the report
        // is what was judged here.
        for (Point2* p : {&tracer.press, &tracer.release}) *p = {std::round(p->x * 10) / 10, std::round(p->y * 10) / 10};
        result.tracer.push_back(tracer);
    }
    result.mapped = placed;
    result.ok = true;
    return result;
}

} // namespace

std::vector<FittedKanji> fitKanjiList(const std::vector<KanjiSource>& sources, const FailingStrokes& strokesFailing,
                                      int threads) {
    std::vector<FittedKanji> results(sources.size());
    std::vector<std::string> kanji;
    for (const KanjiSource& source : sources) kanji.push_back(source.kanji);
    forEachModelGlyph(
        kanji, threads,
        [&](std::size_t i, const GlyphInk& glyph) { results[i] = fitStrokes(glyph, sources[i].strokes, strokesFailing); },
        [&](std::size_t i, const std::exception& problem) { results[i].problem = problem.what(); });
    return results;
}

std::vector<std::string> strokeLines(const FittedKanji& fitted) {
    std::vector<std::string> lines;
    for (const Polyline& stroke : fitted.strokes) {
        std::string line;
        for (const Point2& p : stroke) line += coordinateText(p.x) + "," + coordinateText(p.y) + ",";
        line += "*";
        lines.push_back(std::move(line));
    }
    return lines;
}

} // namespace mojitan::curriculum
