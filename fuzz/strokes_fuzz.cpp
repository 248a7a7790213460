// Fuzz target: the stroke loader and the stroke painting. Any bytes as the stroke data file
// of 右: loading ends in strokes or a numbered failure, and painting every stroke slot of
// whatever was loaded onto the picture stays within the storage and within a bounded number
// of brush discs.

#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "fuzz/fuzz_workspace.h"
#include "shared/files/cp932.h"
#include "shared/files/failure.h"
#include "shared/files/file_table.h"
#include "shared/lists/item_reader.h"
#include "shared/screen/surface.h"
#include "shared/strokes/kanji_strokes.h"
#include "shared/strokes/paint_stroke.h"

using namespace mojitan;

namespace {
// A segment paints at most a walk across the picture; a stroke has at most 20 of them.
constexpr long long MOST_DISCS = static_cast<long long>(STROKE_SLOTS) * POINT_SLOTS * 1700;
constexpr long long DRAWN_DISCS = 300;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool folderMade = std::filesystem::create_directories(fuzzing::workspace() / u8"漢字データ") || true;
    static Surface picture;
    (void)folderMade;
    fuzzing::writeInput(u8"漢字データ/右.txt", fuzzing::asText(data, size));

    KanjiStrokes strokes;
    try {
        loadKanjiStrokes(strokes, "右"_sj);
        readItem(STROKE_FILE_NUMBER);  // the example word
        readItem(STROKE_FILE_NUMBER);  // its reading
    } catch (const Failure&) {
    }
    closeAllFiles();
    if (strokes.strokeCount < 0 || strokes.strokeCount > MAX_STROKES) std::abort();

    // Every disc is counted; the first few hundred are drawn (the brush's own rounding and
    // clipping at any centre it is given), the rest only counted, to keep the runs fast.
    long long discs = 0;
    for (int s = 0; s <= STROKE_SLOTS; ++s) {
        paintStroke(strokes, s, [&](float x, float y) {
            if (++discs <= DRAWN_DISCS) picture.drawEllipse(x, y, BRUSH_RADIUS, 1, BRUSH_COLOUR, Fill::FILLED);
        });
    }
    if (discs > MOST_DISCS) std::abort();
    return 0;
}
