#pragma once
// The strokes of one kanji as loaded from its stroke data file "漢字データ\<kanji>.txt".

#include <array>
#include <source_location>
#include <string>
#include <string_view>

#include "shared/layout.h"

namespace mojitan {

constexpr float END_OF_STROKE = 999.0f;
constexpr float END_OF_KANJI = -1.0f;
constexpr int MAX_STROKES = 24;
constexpr int MAX_POINTS_PER_STROKE = layout::MAX_STROKE_POINTS;
constexpr int STROKE_SLOTS = 26;  // strokes 0–25
constexpr int POINT_SLOTS = 21;   // points 0–20
constexpr int STROKE_FILE_NUMBER = 1;

struct StrokePoint {
    float x = 0, y = 0;
};

struct KanjiStrokes {
    int strokeCount = 0;
    // points[s][j] is P(s, j); the x slot after a stroke's last point holds END_OF_STROKE.
    std::array<std::array<StrokePoint, POINT_SLOTS>, STROKE_SLOTS> points{};
    std::array<StrokePoint, STROKE_SLOTS> endPoints{};  // E(s)

    // P(s, j) and E(s) with their bounds checked: 9 outside the storage.
    StrokePoint& point(int s, int j, std::source_location step = std::source_location::current());
    const StrokePoint& point(int s, int j, std::source_location step = std::source_location::current()) const;
    StrokePoint& endPoint(int s, std::source_location step = std::source_location::current());
    const StrokePoint& endPoint(int s, std::source_location step = std::source_location::current()) const;

    // How many points stroke s has before its marker (at most MAX_POINTS_PER_STROKE); 0 for a
    // stroke outside the storage.
    int pointCount(int s) const;

    void clear() { *this = KanjiStrokes{}; }
};

// "漢字データ\<kanji>.txt" in CP932; 55 for an entry that would leave the folder.
std::string kanjiDataPath(std::string_view kanji, std::source_location step = std::source_location::current());

// Reads the strokes of the kanji up to the "z" item. The file stays open as
// STROKE_FILE_NUMBER: the caller reads the example word and the reading with readItem and
// then calls closeAllFiles. A 25th stroke or a 20th point fails (9) at its "*".
void loadKanjiStrokes(KanjiStrokes& strokes, std::string_view kanji,
                      std::source_location step = std::source_location::current());

} // namespace mojitan
