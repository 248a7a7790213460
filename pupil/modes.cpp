// AutoPractice, ManualTest and the run of one kanji.

#include "pupil/modes.h"

#include "pupil/main_screen.h"
#include "pupil/selection.h"
#include "pupil/tracing.h"
#include "shared/files/cp932.h"
#include "shared/files/file_table.h"
#include "shared/files/numbers.h"
#include "shared/lists/item_reader.h"

namespace mojitan::pupil {

namespace {

// The 読み button.
constexpr int READ_X1 = 520, READ_Y1 = 50, READ_X2 = 570, READ_Y2 = 80;

// The first, repetition passes: anyRedone.
constexpr int BEFORE_FIRST_REPETITION = 2, REDID_A_KANJI = 1, NOTHING_REDONE = 0;

} // namespace

// Alternates between a first pass over the chosen category and repetition passes over the flagged
// kanji, then goes back to the category screen; nothing leaves the outer loop normally. The link
// to the tracing is repeatFlags: traceKanji sets the current kanji's entry to 1 when a stroke
// needed more than one attempt.
void runAutoPractice(Pupil& pupil) {
    Screen& screen = pupil.screen;
    ProgramState& state = pupil.state;
    for (;;) {
        runCategoryScreen(pupil);
        drawMainScreen(pupil);
        // Only 120 kanji have a repeat flag: a longer list is refused before the pupil starts
        // on it rather than after the 120th kanji has been traced.
        if (state.kanjiCount > REPEAT_FLAG_SLOTS) fail(FailureCode::INDEX_OUT_OF_RANGE, Step::current());

        for (int k = 1; k <= state.kanjiCount; ++k) {
            // Cleared before the run, because traceKanji sets the flag but does not reset it;
            // afterwards it tells about this run alone.
            state.repeatFlags[k] = 0;
            state.currentKanjiIndex = k;
            runKanji(pupil);
        }
        screen.pause(10);
        screen.drawText(210, 120, "一通り終わりました。"_sj, 2, 2, 5);
        screen.drawText(200, 200, "次は、まちがえた字を"_sj, 2, 2, 5);
        screen.drawText(210, 280, "やり直そう！"_sj, 2, 2, 5);
        screen.pause(150);
        drawWritingArea(pupil);

        // The repetition ends after a pass that starts at NOTHING_REDONE and meets no flag. If
        // kanji 3 is flagged and redone without a miss, the second pass finds nothing and ends the
        // loop; with no flag at all, this starting value lets one empty pass go by first.
        int anyRedone = BEFORE_FIRST_REPETITION;
        waitForRelease(pupil);
        for (;;) {
            for (int k = 1; k <= state.kanjiCount; ++k) {
                if (state.repeatFlags[k] != 1) continue;
                // Must come before runKanji: a new miss sets the flag again, and clearing it
                // afterwards would drop the kanji from the next pass.
                state.repeatFlags[k] = 0;
                anyRedone = REDID_A_KANJI;
                state.currentKanjiIndex = k;
                runKanji(pupil);
            }
            screen.pause(50);
            if (anyRedone == NOTHING_REDONE) break;
            anyRedone = NOTHING_REDONE;
        }

        screen.drawText(220, 120, state.categoryName + "を"_sj, 2, 2, 5);
        screen.drawText(220, 400, "マスターしました"_sj, 2, 2, 5);
        screen.drawText(250, 145, "◎"_sj, 15, 15, 5);
        screen.pause(200);
    }
}

void runManualTest(Pupil& pupil) {
    Screen& screen = pupil.screen;
    ProgramState& state = pupil.state;
    runCategoryScreen(pupil);
    drawMainScreen(pupil);
    for (;;) {
        // The menu click is armed here for the wait in pickKanji and disarmed after it; runKanji
        // arms it again for its own wait.
        drawMenuButton(pupil);
        armMenuClick(pupil);
        const int k = pickKanji(pupil);
        eraseMenuButton(pupil);
        disarmMenuClick(pupil);
        state.currentKanjiIndex = k;
        runKanji(pupil);
        screen.pause(50);
        showMessage(pupil, 8, 206, "右表の字をクリックしてね！"_sj, 15);
    }
}

void runKanji(Pupil& pupil) {
    Screen& screen = pupil.screen;
    ProgramState& state = pupil.state;
    const int k = state.currentKanjiIndex;
    state.currentKanji = state.kanjiList.at(static_cast<std::size_t>(k));
    loadKanjiStrokes(state.strokes, state.currentKanji);  // the file stays open for the two texts
    showMessage(pupil, 10, 206, "右が読めたら「読み」をクリック！"_sj, 15);
    drawMenuButton(pupil);
    armMenuClick(pupil);
    screen.fillBox(READ_X1, READ_Y1, READ_X2, READ_Y2, 5);
    screen.drawText(525, 57, "読み"_sj, 1, 1, 15);
    // The example word and the reading are successive items of the open stroke file, so this read
    // must stay ahead of the one after the click, with no closeAllFiles between them.
    const std::string exampleWord = readItem(STROKE_FILE_NUMBER);
    screen.drawText(570, 70, exampleWord, 1, 1, 7);

    for (;;) {
        waitForPress(pupil);
        const int x = screen.pointerX();
        const int y = screen.pointerY();
        if (inside(x, y, READ_X1, READ_Y1, READ_X2, READ_Y2)) break;
    }
    eraseMenuButton(pupil);
    disarmMenuClick(pupil);
    const std::string reading = readItem(STROKE_FILE_NUMBER);
    screen.drawText(570, 90, reading, 1, 1, 3);
    screen.fillBox(READ_X1, READ_Y1, READ_X2, READ_Y2, 2);

    traceKanji(pupil);

    screen.drawText(185, 99, numberText(state.strokes.strokeCount) + "画"_sj, 3, 3, 3);
    markKanjiDone(pupil, k);
    screen.drawText(220, 400, "よくできました"_sj, 2, 2, 5);
    screen.drawText(250, 130, "○"_sj, 15, 15, 5);
    screen.pause(100);

    drawWritingArea(pupil);
    drawExamplePanel(pupil);
    // The strokes are dropped only now, since the log line written from traceKanji and the stroke
    // count text above still read them.
    state.strokes.clear();
    drawTriesTable(pupil);
    closeAllFiles();
    drawArrowDisc(pupil);
}

} // namespace mojitan::pupil
