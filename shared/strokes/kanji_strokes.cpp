/*
 * Reads a kanji's stroke file item by item into the fixed table of KanjiStrokes and gives
 * bounds-checked access to it. The loader writes through the same checked accessors that other
 * code uses, so a file with too many strokes or points ends in a failure instead of a write past
 * the table. Markers in the x slots, not stored lengths, tell where a stroke ends.
 */
#include "shared/strokes/kanji_strokes.h"

#include "shared/files/cp932.h"
#include "shared/files/failure.h"
#include "shared/files/file_table.h"
#include "shared/files/numbers.h"
#include "shared/files/paths.h"
#include "shared/lists/item_reader.h"

namespace mojitan {

namespace {

// One body serves the const and the non-const accessor; step carries the caller's position into
// the failure report.
template <typename Strokes>
auto& pointIn(Strokes& strokes, int s, int j, std::source_location step) {
    if (s < 0 || s >= STROKE_SLOTS || j < 0 || j >= POINT_SLOTS)
        fail(FailureCode::INDEX_OUT_OF_RANGE, step,
             "stroke " + std::to_string(s) + " point " + std::to_string(j) + " is outside the stroke storage");
    return strokes.points[static_cast<size_t>(s)][static_cast<size_t>(j)];
}

template <typename Strokes>
auto& endPointIn(Strokes& strokes, int s, std::source_location step) {
    if (s < 0 || s >= STROKE_SLOTS)
        fail(FailureCode::INDEX_OUT_OF_RANGE, step, "stroke " + std::to_string(s) + " is outside the stroke storage");
    return strokes.endPoints[static_cast<size_t>(s)];
}

enum class Coordinate { X, Y };

float& slot(StrokePoint& point, Coordinate c) { return c == Coordinate::X ? point.x : point.y; }

} // namespace

StrokePoint& KanjiStrokes::point(int s, int j, std::source_location step) { return pointIn(*this, s, j, step); }
const StrokePoint& KanjiStrokes::point(int s, int j, std::source_location step) const {
    return pointIn(*this, s, j, step);
}
StrokePoint& KanjiStrokes::endPoint(int s, std::source_location step) { return endPointIn(*this, s, step); }
const StrokePoint& KanjiStrokes::endPoint(int s, std::source_location step) const {
    return endPointIn(*this, s, step);
}

// Counts from slot 1, as slot 0 holds no point of the stroke: with points in 1 to 3 and a marker
// in slot 4 the result is 3. A stroke still filled with zeros has no marker and counts as full.
int KanjiStrokes::pointCount(int s) const {
    if (s < 0 || s >= STROKE_SLOTS) return 0;
    const auto& stroke = points[static_cast<size_t>(s)];
    int n = 0;
    while (n < MAX_POINTS_PER_STROKE && stroke[static_cast<size_t>(n + 1)].x != END_OF_STROKE &&
           stroke[static_cast<size_t>(n + 1)].x != END_OF_KANJI)
        ++n;
    return n;
}

std::string kanjiDataPath(std::string_view kanji, std::source_location step) {
    static const std::string folder = "漢字データ\\"_sj;
    // Checked before the name becomes part of a path.
    checkNameStaysInFolder(kanji, step);
    return folder + std::string(kanji) + ".txt";
}

// Does not clear the table first: old points stay behind the new markers unless the caller calls
// clear().
void loadKanjiStrokes(KanjiStrokes& strokes, std::string_view kanji, std::source_location step) {
    openTextFile(STROKE_FILE_NUMBER, kanjiDataPath(kanji, step), step);

    // The marker walk: a "*" closes the stroke and moves on to the y slot of point 0 of the
    // next stroke, which the number value of "*" (0) then fills, so the next value is x of
    // point 1. Values between the last "*" and "z" are stored but belong to no stroke.
    int s = 1, j = 1;
    Coordinate c = Coordinate::X;
    for (;;) {
        std::string item = readItem(STROKE_FILE_NUMBER, step);
        if (item == "*") {
            // j is already one past the last full point. After two points j is 3, so the end point
            // is copied from slot 2 and the marker goes into slot 3.
            strokes.endPoint(s, step) = strokes.point(s, j - 1, step);
            strokes.point(s, j, step).x = END_OF_STROKE;
            ++s;
            j = 0;
            c = Coordinate::Y;
        }
        if (item == "z") {
            slot(strokes.point(s, j, step), c) = END_OF_KANJI;
            // s already names the stroke after the last "*": three closed strokes leave s at 4.
            strokes.strokeCount = s - 1;
            return;
        }
        slot(strokes.point(s, j, step), c) = leadingNumber(item, step);
        if (c == Coordinate::X) {
            c = Coordinate::Y;
        } else {
            ++j;
            c = Coordinate::X;
        }
    }
}

} // namespace mojitan
