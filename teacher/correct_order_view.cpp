// The correct-order view of the teacher program.
#include "teacher/correct_order_view.h"

#include "shared/files/cp932.h"
#include "shared/files/file_table.h"
#include "shared/files/numbers.h"
#include "shared/layout.h"
#include "shared/lists/list_file.h"
#include "shared/strokes/paint_stroke.h"

namespace mojitan::teacher {

namespace {

constexpr int MODEL_KANJI_COLOUR = 1;

// The row band of stroke s across the whole window, inverted; drawn twice it is restored.
void invertRow(Screen& screen, int s, Step step) {
    screen.fillBox(5, 550 - 20 * s, 795, 570 - 20 * s, 2, DrawOp::XOR, step);
}

} // namespace

void showCorrectOrder(Screen& screen, TeacherState& state, Step step) {
    // The list as it is on disk now; slots past its end keep what an earlier reading left.
    const std::vector<std::string> entries = readKanjiList(state.categoryName, step);
    for (std::size_t i = 0; i < entries.size(); ++i) state.kanjiList[i + 1] = entries[i];
    state.kanjiCount = static_cast<int>(entries.size());

    state.currentKanji = state.kanjiList[static_cast<std::size_t>(state.currentKanjiIndex)];
    loadKanjiStrokes(state.strokes, state.currentKanji, step);
    screen.drawText(layout::MODEL_KANJI_X, layout::MODEL_KANJI_Y, state.currentKanji,
                    layout::MODEL_KANJI_MAGNIFICATION, layout::MODEL_KANJI_MAGNIFICATION, MODEL_KANJI_COLOUR, step);

    const BrushPainter brush = [&](float x, float y) {
        screen.drawEllipse(x, y, layout::BRUSH_RADIUS, 1, layout::BRUSH_COLOUR, Fill::FILLED, DrawOp::COPY, step);
    };
    for (int s = 1; s <= state.strokes.strokeCount; ++s) {
        if (paintStroke(state.strokes, s, brush) == StrokePaint::KANJI_ENDED) break;
        invertRow(screen, s, step);
        waitForRelease(screen, step);
        waitForPress(screen, step);
        invertRow(screen, s, step);
    }

    screen.drawText(185, 99, numberText(state.strokes.strokeCount) + "画"_sj, 3, 3, 3, step);
    waitForRelease(screen, step);
    waitForPress(screen, step);
    closeAllFiles();
}

} // namespace mojitan::teacher
