// Drawing a kanji with one stroke in red.
#include "report/missed_stroke_picture.h"

#include "shared/files/file_table.h"
#include "shared/layout.h"
#include "shared/screen/typeface.h"
#include "shared/strokes/kanji_strokes.h"
#include "shared/strokes/paint_stroke.h"

namespace mojitan::report {

namespace {

constexpr int MODEL_KANJI_COLOUR = 14;  // as on the pupil's main screen
constexpr int PAINTED_COLOUR = layout::BRUSH_COLOUR;
constexpr int MISSED_COLOUR = 5;        // red

struct CloseFilesOnExit {
    ~CloseFilesOnExit() { closeAllFiles(); }
};

} // namespace

Surface missedStrokePicture(std::string_view kanji, int stroke, std::source_location step) {
    KanjiStrokes strokes;
    {
        CloseFilesOnExit closeFiles;  // the loader leaves the stroke file open for the example word
        loadKanjiStrokes(strokes, kanji, step);
    }
    Surface picture;
    picture.clear(Palette::colour(15));
    picture.drawText(layout::MODEL_KANJI_X, layout::MODEL_KANJI_Y, kanji, layout::MODEL_KANJI_MAGNIFICATION,
                     layout::MODEL_KANJI_MAGNIFICATION, MODEL_KANJI_COLOUR, Typeface::programTypeface(), step);
    // The missed stroke last, so the strokes crossing it do not cover its red.
    auto paint = [&](int s, int colour) {
        return paintStroke(strokes, s, [&](float x, float y) {
            picture.drawEllipse(x, y, layout::BRUSH_RADIUS, 1, colour, Fill::FILLED, DrawOp::COPY, step);
        });
    };
    for (int s = 1; s <= strokes.strokeCount; ++s) {
        if (s == stroke) continue;
        if (paint(s, PAINTED_COLOUR) == StrokePaint::KANJI_ENDED) break;
    }
    if (stroke >= 1 && stroke <= strokes.strokeCount) paint(stroke, MISSED_COLOUR);
    return picture;
}

} // namespace mojitan::report
