// Tracing and judging the strokes of one kanji.

#include "pupil/tracing.h"

#include "pupil/guidance.h"
#include "pupil/judging.h"
#include "pupil/main_screen.h"
#include "pupil/setup_and_saving.h"
#include "pupil/trail.h"
#include "shared/files/cp932.h"
#include "shared/files/numbers.h"
#include "shared/layout.h"

namespace mojitan::pupil {

namespace {

constexpr int MAX_ATTEMPT = 5;
// The disc that follows the pointer during a drag, drawn twice in exclusive-or so that it
// leaves nothing behind.
constexpr double DRAG_DISC_RADIUS = 10;

// While a stroke is asked for, a touchscreen's pointer is the contact that lands on its start
// (a hand resting elsewhere is not); no stroke is asked for once the kanji is left, however.
class AskedStroke {
public:
    explicit AskedStroke(Screen& screen) : screen_(screen) {}
    ~AskedStroke() { screen_.setWritingTarget(std::nullopt); }
    AskedStroke(const AskedStroke&) = delete;
    AskedStroke& operator=(const AskedStroke&) = delete;
    void startsAt(float x0, float y0) {
        screen_.setWritingTarget(WritingTarget{layout::WRITING_AREA_LEFT, layout::WRITING_AREA_TOP,
                                               layout::WRITING_AREA_RIGHT, layout::WRITING_AREA_BOTTOM, x0, y0,
                                               layout::START_TOLERANCE});
    }

private:
    Screen& screen_;
};

void readPointer(Pupil& pupil, Step step) {
    pupil.state.px = static_cast<float>(pupil.screen.pointerX(step));
    pupil.state.py = static_cast<float>(pupil.screen.pointerY(step));
}

} // namespace

void traceKanji(Pupil& pupil, Step step) {
    Screen& screen = pupil.screen;
    ProgramState& state = pupil.state;
    AskedStroke asked(screen);
    drawModelKanji(pupil, step);
    for (int s = 1; s <= state.strokes.strokeCount; ++s) {
        state.attemptCount = 1;
        waitUntilButtonUp(pupil, step);
        showMessage(pupil, 9, 215, "次は"_sj + numberText(s) + "画目をなぞろう！"_sj, 0, step);
        const StrokePoint start = state.strokes.point(s, 1, step);
        state.x0 = start.x;
        state.y0 = start.y;
        asked.startsAt(state.x0, state.y0);
        // The first segment's direction stands in the box until the drag replaces it; a
        // vertical one has no slope, and the pointer, read once, stands in for it.
        float towardsX = state.strokes.point(s, 2, step).x, towardsY = state.strokes.point(s, 2, step).y;
        if (towardsX == state.x0) {
            towardsX = static_cast<float>(screen.pointerX(step));
            towardsY = static_cast<float>(screen.pointerY(step));
        }
        classifyDirection(pupil, towardsX, towardsY, step);

        for (;;) {
            waitUntilButtonUp(pupil, step);
            if (!checkStart(pupil, s, step)) {
                state.strokeMistakeFlags[s] = 1;
                showMiss(pupil, s, step);
                continue;
            }
            trackDrag(pupil, s, step);
            if (!checkEnd(pupil, s, step)) {
                state.strokeMistakeFlags[s] = 1;
                showMiss(pupil, s, step);
                continue;
            }
            break;
        }

        const int y = triesRowY(s);
        screen.drawText(50 + 20 * state.attemptCount, y, "○"_sj, 1, 1, 5, step);
        screen.drawText(158, y, state.attemptCount == MAX_ATTEMPT ? "＊"_sj : numberText(state.attemptCount), 1, 1,
                        13, step);
        if (state.attemptCount > 1) state.repeatFlags.at(static_cast<std::size_t>(state.currentKanjiIndex)) = 1;
        // The pupil's line gives way to the painted stroke.
        clearTrail(pupil, step);
        if (paintTracedStroke(pupil, s, step) == StrokePaint::KANJI_ENDED) break;
    }
    if (state.pupilMode == PupilMode::MANUAL_TEST) saveResult(pupil, step);
    state.strokeMistakeFlags.fill(0);
}

bool checkStart(Pupil& pupil, int s, Step step) {
    Screen& screen = pupil.screen;
    ProgramState& state = pupil.state;
    waitForPress(pupil, step);
    // A press shorter than the polling is over already: follow the pointer with the arrow
    // until the button is found down again.
    while (!screen.leftButtonDown(step)) {
        readPointer(pupil, step);
        classifyDirection(pupil, state.px, state.py, step);
        drawDirectionBox(pupil, state.directionCode, step);
    }
    readPointer(pupil, step);
    // The drag's way along the stroke starts here, for the strict rule's judging at the release.
    state.dragCourse = DragCourse(state.strokes, s, state.px, state.py);
    return pressPasses(state.strokes, s, state.px, state.py, pupil.judging);
}

void trackDrag(Pupil& pupil, int s, Step step) {
    Screen& screen = pupil.screen;
    ProgramState& state = pupil.state;
    // Normally the button is still down from the start test; after an early release the next
    // press starts the drag without a new start test.
    waitForPress(pupil, step);
    // The pupil's own line, with trail = on, from where this drag's press is.
    if (pupil.trail)
        beginTrail(pupil, static_cast<float>(screen.pointerX(step)), static_cast<float>(screen.pointerY(step)), step);
    for (;;) {
        if (!screen.leftButtonDown(step)) {
            readPointer(pupil, step);
            state.dragCourse.moveTo(state.px, state.py);
            extendTrail(pupil, state.px, state.py, step);
            drawUsagePanel(pupil, step);
            return;
        }
        screen.drawEllipse(state.px, state.py, DRAG_DISC_RADIUS, 1, 1, Fill::FILLED, DrawOp::XOR, step);
        screen.drawEllipse(state.px, state.py, DRAG_DISC_RADIUS, 1, 1, Fill::FILLED, DrawOp::XOR, step);
        drawCountingWord(pupil, s, step);
        readPointer(pupil, step);
        state.dragCourse.moveTo(state.px, state.py);
        extendTrail(pupil, state.px, state.py, step);
        classifyDirection(pupil, state.px, state.py, step);
        drawDirectionBox(pupil, state.directionCode, step);
    }
}

bool checkEnd(Pupil& pupil, int s, Step step) {
    ProgramState& state = pupil.state;
    classifyDirection(pupil, state.px, state.py, step);
    drawDirectionBox(pupil, state.directionCode, step);
    return releasePasses(state.strokes, s, state.dragCourse, state.px, state.py, pupil.judging);
}

void showMiss(Pupil& pupil, int s, Step step) {
    ProgramState& state = pupil.state;
    clearTrail(pupil, step);
    state.attemptCount = std::min(state.attemptCount + 1, MAX_ATTEMPT);
    pupil.screen.drawText(30 + 20 * state.attemptCount, triesRowY(s), "×"_sj, 1, 1, 5, step);
    showMessage(pupil, 5, 206, "ちがうよ！もう一度"_sj, 15, step);
}

void classifyDirection(Pupil& pupil, float x, float y, Step) {
    ProgramState& state = pupil.state;
    // Nothing is waited for here: a finger lifted on the start's column never moves again, so
    // a release there is judged where it was made, and its direction is its vertical movement.
    if (const auto code = directionFor(state.x0, state.y0, x, y)) state.directionCode = *code;
}

std::optional<int> directionFor(float x0, float y0, float x, float y) {
    if (x == x0) {
        if (y < y0) return 3;
        if (y > y0) return 7;
        return std::nullopt;
    }
    const float m = (y0 - y) / (x - x0);  // y turned upward
    const bool right = x > x0, left = x < x0;
    if (right && m >= 2) return 3;
    if (right && m <= -2) return 7;
    if (right && m >= 0.5f) return 2;
    if (left && m >= 0.5f) return 6;
    if (right && m >= -0.5f && m <= 0.5f) return 1;
    if (left && m > -0.5f && m < 0.5f) return 5;
    if (right && m > -2 && m < -0.5f) return 8;
    if (left && m > -2 && m < -0.5f) return 4;
    return std::nullopt;
}

} // namespace mojitan::pupil
