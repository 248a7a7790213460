// The model kanji, the painted strokes, the direction box and the counting word.

#include "pupil/guidance.h"

#include <array>
#include <string>

#include "shared/files/cp932.h"
#include "shared/layout.h"

namespace mojitan::pupil {

// Draws the pupil's guidance for a stroke: the model kanji, brush marks over it, the direction
// arrow and the counting word. The functions take the screen, kanji and strokes from the shared
// Pupil and hand the caller's step on to their screen calls. The direction box and the word's
// field are cleared at each call, so they can be redrawn for stroke after stroke.
const std::string& countingWord(int n) {
    static const std::array<std::string, 26> words = {
        "",
        "い～ち"_sj, "に～"_sj, "さ～ん"_sj, "し～"_sj, "ご～"_sj, "ろ～く"_sj, "し～ち"_sj, "は～ち"_sj,
        "きゅ～う"_sj, "じゅ～う"_sj, "じゅういち"_sj, "じゅうに"_sj, "じゅうさん"_sj, "じゅうし"_sj,
        "じゅうご"_sj, "じゅうろく"_sj, "じゅうしち"_sj, "じゅうはち"_sj, "じゅうきゅう"_sj,
        "にじゅう"_sj, "にじゅういち"_sj, "にじゅうに"_sj, "にじゅうさん"_sj, "にじゅうし"_sj,
        "にじゅうご"_sj,
    };
    return words.at(static_cast<std::size_t>(n));
}

void drawModelKanji(Pupil& pupil, Step step) {
    using namespace layout;
    pupil.screen.drawText(MODEL_KANJI_X, MODEL_KANJI_Y, pupil.state.currentKanji, MODEL_KANJI_MAGNIFICATION,
                          MODEL_KANJI_MAGNIFICATION, 14, step);
}

// paintStroke supplies the positions; the lambda puts a filled disc of BRUSH_RADIUS at each one it
// is called with.
StrokePaint paintTracedStroke(Pupil& pupil, int s, Step step) {
    Screen& screen = pupil.screen;
    return paintStroke(pupil.state.strokes, s, [&screen, step](float x, float y) {
        screen.drawEllipse(x, y, BRUSH_RADIUS, 1, BRUSH_COLOUR, Fill::FILLED, DrawOp::COPY, step);
    });
}

void drawDirectionBox(Pupil& pupil, int directionCode, Step step) {
    // Two glyphs drawn on the same spot overlap into a diagonal arrow.
    static const std::array<std::string, 9> glyphs = {
        "", "→"_sj, "→↑"_sj, "↑"_sj, "↑←"_sj, "←"_sj, "←↓"_sj, "↓"_sj, "→↓"_sj,
    };
    Screen& screen = pupil.screen;
    screen.fillBox(490, 490, 570, 580, 13, DrawOp::COPY, step);
    // at() throws std::out_of_range for a code outside 0 to 8; a negative one becomes a huge
    // index.
    const std::string& arrows = glyphs.at(static_cast<std::size_t>(directionCode));
    // An arrow takes two bytes in CP932: code 2 holds four, so → is drawn at i = 0 and ↑ at i = 2.
    for (std::size_t i = 0; i < arrows.size(); i += 2)
        screen.drawText(495, 495, arrows.substr(i, 2), 4, 4, 0, step);
}

void drawCountingWord(Pupil& pupil, int s, Step step) {
    Screen& screen = pupil.screen;
    // This is the usage panel's rectangle, so the word replaces the instructions until
    // drawUsagePanel is called again.
    screen.fillBox(200, 490, 463, 580, 2, DrawOp::COPY, step);
    screen.drawText(200, 510, countingWord(s), 2, 2, 13, step);
}

} // namespace mojitan::pupil
