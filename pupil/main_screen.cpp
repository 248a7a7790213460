// The main screen and its redrawable parts.

#include "pupil/main_screen.h"

#include "pupil/selection.h"
#include "shared/files/cp932.h"
#include "shared/files/numbers.h"

namespace mojitan::pupil {

// Builds the main screen from parts that can also be redrawn singly. A full build clears the
// window and then lays the parts on it from the background up, reading the mode, category and PC
// details from the pupil's state, which must be set beforehand. Parts with a background fill it
// first, so redrawing one also wipes whatever was drawn on it since.
void drawMainScreen(Pupil& pupil, Step step) {
    Screen& screen = pupil.screen;
    const ProgramState& state = pupil.state;
    // This has to come first, as it covers the whole window. It also wipes the menu button's
    // place, so the button must be drawn after this function.
    screen.fillBox(0, 0, 799, 599, 2, DrawOp::COPY, step);
    screen.drawText(20, 5, "Mojitan"_sj, 2, 2, 13, step);
    screen.drawText(180, 15, "～自分の筆順に自信を持とう！～"_sj, 1, 1, 13, step);
    screen.drawEllipse(520, 22, 50, 0.3, 3, Fill::FILLED, DrawOp::COPY, step);
    const bool manual = state.pupilMode == PupilMode::MANUAL_TEST;
    screen.drawText(475, 15, manual ? "手動検査"_sj : "自動練習　まちがえ⇒くり返し"_sj, 1, 1, 7, step);
    drawWritingArea(pupil, step);

    screen.drawText(30, 60, "画数"_sj, 1, 1, 15, step);
    for (int n = 1; n <= 4; ++n) screen.drawText(45 + 20 * n, 60, numberText(n), 1, 1, 14, step);
    screen.drawText(147, 60, "回目"_sj, 1, 1, 14, step);
    drawTriesTable(pupil, step);

    drawUsagePanel(pupil, step);
    drawArrowDisc(pupil, step);
    showMessage(pupil, 8, 206, "右表の字をクリックしてね！"_sj, 15, step);
    drawExamplePanel(pupil, step);
    // The opening screen runs the drive and PC setup only for the manual mode, so only that mode
    // shows their values.
    if (manual) {
        screen.drawText(572, 14, state.pcNumber + "番機"_sj, 1, 1, 11, step);
        screen.drawText(635, 14, "共有サーバ"_sj + state.driveLetter, 1, 1, 13, step);
    }
    screen.fillBox(600, 130, 780, 160, 10, DrawOp::COPY, step);
    screen.drawText(610, 136, state.categoryName + "の字"_sj, 1, 1, 15, step);
    loadAndDrawKanjiTable(pupil, step);
}

void drawWritingArea(Pupil& pupil, Step step) {
    Screen& screen = pupil.screen;
    // The cross halves this area: (99 + 463) / 2 = 281, and (199 + 570) / 2 = 384.5, drawn at 385.
    // The inner frame stands 5 pixels inside each edge. Model and strokes must be drawn after this
    // fill.
    screen.fillBox(199, 99, 570, 463, 15, DrawOp::COPY, step);
    screen.drawLine(385, 99, 385, 463, 1, LineStyle::DASH_DOT, step);
    screen.drawLine(199, 281, 570, 281, 1, LineStyle::DASH_DOT, step);
    screen.drawBox(204, 104, 565, 458, 1, LineStyle::DASH_DOT, step);
}

void drawTriesTable(Pupil& pupil, Step step) {
    Screen& screen = pupil.screen;
    static const std::string strokeUnit = "画"_sj;
    screen.fillBox(20, 82, 180, 582, 1, DrawOp::COPY, step);
    for (int n = 1; n <= 25; ++n) {
        screen.drawText(20, triesRowY(n), numberText(n) + strokeUnit, 1, 1, 15, step);
        // Row n runs from 20n + 62 to 20n + 82, so row 1 is 82–102 and row 25 ends at 582, the
        // fill's bottom. Neighbouring rows share an edge.
        screen.drawBox(20, 20 * n + 62, 180, 20 * n + 82, 14, LineStyle::SOLID, step);
    }
}

void drawArrowDisc(Pupil& pupil, Step step) {
    // The disc has the direction box's colour, and the box's corners lie about 60 pixels from its
    // centre, at the rim. Clearing the box therefore blends into the disc, while redrawing the
    // disc covers the arrow.
    pupil.screen.drawEllipse(530, 535, 60, 1, 13, Fill::FILLED, DrawOp::COPY, step);
}

void drawMessageBar(Pupil& pupil, int colour, Step step) {
    pupil.screen.fillBox(200, 50, 510, 80, colour, DrawOp::COPY, step);
}

void showMessage(Pupil& pupil, int barColour, int textX, std::string_view cp932Text, int textColour, Step step) {
    // Repainting the bar first keeps the end of a longer message from showing behind a shorter
    // one.
    drawMessageBar(pupil, barColour, step);
    pupil.screen.drawText(textX, 57, cp932Text, 1, 1, textColour, step);
}

void drawUsagePanel(Pupil& pupil, Step step) {
    Screen& screen = pupil.screen;
    static const std::string lines[] = {"［使い方］正しい筆順通りに"_sj, "始点から終点まで、マウスを"_sj,
                                        "ドラッグしてください。　　"_sj};
    static const std::string marks = "  正解:○ まちがい:×"_sj;
    screen.fillBox(200, 490, 463, 580, 10, DrawOp::COPY, step);
    screen.drawText(210, 499, lines[0], 1, 1, 15, step);
    screen.drawText(210, 518, lines[1], 1, 1, 15, step);
    screen.drawText(210, 537, lines[2], 1, 1, 15, step);
    screen.drawText(210, 558, marks, 1, 1, 5, step);
}

void drawExamplePanel(Pupil& pupil, Step step) {
    Screen& screen = pupil.screen;
    screen.fillBox(572, 50, 795, 110, 15, DrawOp::COPY, step);
    // Three discs of radius 1, 3 and 5 climb to the panel like a speech bubble's tail; the last
    // reaches 115 − 5 = 110, the panel's lower edge.
    screen.drawEllipse(582, 135, 1, 1, 15, Fill::FILLED, DrawOp::COPY, step);
    screen.drawEllipse(590, 125, 3, 1, 15, Fill::FILLED, DrawOp::COPY, step);
    screen.drawEllipse(598, 115, 5, 1, 15, Fill::FILLED, DrawOp::COPY, step);
    screen.drawText(610, 50, "例（れい）とよみ方"_sj, 1, 1, 2, step);
}

} // namespace mojitan::pupil
