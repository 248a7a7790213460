// The drive and PC-number screens and the saving of a result.

#include "pupil/setup_and_saving.h"

#include <cstdio>
#include <exception>
#include <string>

#include "pupil/drive_wait.h"
#include "shared/files/cp932.h"
#include "shared/files/numbers.h"
#include "shared/layout.h"
#include "shared/records/result_log.h"
#include "shared/records/result_record.h"

namespace mojitan::pupil {

namespace {

// Settles where this PC's results go and stores each finished kanji there. runDriveAndPcSetup
// fills driveLetter and pcNumber, from the presets or from two screens of clickable boxes.
// saveResult and logResult later pass both strings on to the record and the log, so the setup has
// to run before the first save. Each screen draws its boxes and tests the pointer against them
// with the same formulas, which must change together.
constexpr int LETTER_BOXES_PER_ROW = 13;
constexpr int PC_ROWS = 4, PC_BOXES_PER_ROW = 10;
// Index 0 is a filler so that rows count from 1; row r holds the numbers 10 * (r - 1) + 1 to 10 *
// r.
constexpr int PC_ROW_TOPS[PC_ROWS + 1] = {0, 130, 250, 370, 490};

// Box i (from 1) of a row of letter or number boxes: 40 wide and high.
constexpr int boxLeft(int i) { return 20 + 40 * i; }
constexpr int boxRight(int i) { return 60 + 40 * i; }

void chooseDrive(Pupil& pupil, Step step) {
    Screen& screen = pupil.screen;
    screen.fillBox(0, 0, 800, 600, 2, DrawOp::COPY, step);
    screen.drawText(20, 60, "共通データの記録ドライブをクリックしてください。"_sj, 1, 2, 13, step);
    screen.showImage(pupil.drivePicture, layout::DRIVE_PICTURE_X, layout::DRIVE_PICTURE_Y, step);
    const int rowTop[2] = {130, 250};
    for (int row = 0; row < 2; ++row) {
        for (int i = 1; i <= LETTER_BOXES_PER_ROW; ++i) {
            const int top = rowTop[row];
            // Code 65 is A, so row 0 gives A to M and row 1 starts at 64 + 13 + 1 = 78, which is
            // N. The hit test below repeats this formula and must stay equal to it.
            const char letter = static_cast<char>(64 + 13 * row + i);
            screen.fillBox(boxLeft(i), top, boxRight(i), top + 40, 10, DrawOp::COPY, step);
            screen.drawBox(boxLeft(i), top, boxRight(i), top + 40, 15, LineStyle::SOLID, step);
            screen.drawText(25 + 40 * i, top + 5, std::string{letter, ':'}, 2, 2, 15, step);
        }
    }
    screen.drawText(70, 500, "これをまちがえると、通信ができなくなります。"_sj, 1, 2, 13, step);
    screen.drawText(100, 600, "先生に聞いてから、クリックしましょう。"_sj, 1, 2, 13, step);

    waitUntilButtonUp(pupil, step);
    int x = 0, y = 0;  // the last position read; (0, 0) lies in no box
    for (;;) {
        if (screen.leftButtonDown(step)) {
            x = screen.pointerX(step);
            y = screen.pointerY(step);
        }
        for (int row = 0; row < 2; ++row) {
            for (int i = 1; i <= LETTER_BOXES_PER_ROW; ++i) {
                const int top = rowTop[row];
                if (!inside(x, y, boxLeft(i), top, boxRight(i), top + 40)) continue;
                screen.drawBox(boxLeft(i), top, boxRight(i), top + 40, 3, LineStyle::SOLID, step);
                pupil.state.driveLetter = std::string(1, static_cast<char>(64 + 13 * row + i));
                return;
            }
        }
    }
}

void choosePcNumber(Pupil& pupil, Step step) {
    Screen& screen = pupil.screen;
    screen.clearWindow(step);
    screen.fillBox(0, 0, 1024, 764, 2, DrawOp::COPY, step);
    screen.drawText(70, 60, "あなたのパソコン番号をクリックしてください。"_sj, 1, 2, 13, step);
    screen.showImage(pupil.pcPicture, layout::PC_PICTURE_X, layout::PC_PICTURE_Y, step);
    for (int r = 1; r <= PC_ROWS; ++r) {
        const int top = PC_ROW_TOPS[r];
        for (int i = 1; i <= PC_BOXES_PER_ROW; ++i) {
            const int n = 10 * (r - 1) + i;
            screen.fillBox(boxLeft(i), top, boxRight(i), top + 40, 4, DrawOp::COPY, step);
            screen.drawBox(boxLeft(i), top, boxRight(i), top + 40, 15, LineStyle::SOLID, step);
            screen.drawText(40 * i + (r == 1 ? 7 : 5), top + 5, numberText(n), 2, 2, 15, step);
        }
    }
    screen.drawText(100, 600, "パソコン番号が、あなたの名前の代わりになります。"_sj, 1, 2, 13, step);
    screen.drawText(100, 670, "しっかり覚えておいてね。"_sj, 1, 2, 13, step);

    // chooseDrive returns while the button may still be down, and its two rows have the same tops
    // and columns as the first two rows here. Without this wait the press on C: could also choose
    // PC 3.
    waitUntilButtonUp(pupil, step);
    for (;;) {
        if (!screen.leftButtonDown(step)) continue;
        const int x = screen.pointerX(step);
        const int y = screen.pointerY(step);
        for (int r = 1; r <= PC_ROWS; ++r) {
            const int top = PC_ROW_TOPS[r];
            for (int i = 1; i <= PC_BOXES_PER_ROW; ++i) {
                if (!inside(x, y, boxLeft(i), top, boxRight(i), top + 40)) continue;
                screen.drawBox(boxLeft(i), top, boxRight(i), top + 40, 3, LineStyle::SOLID, step);
                // Plain decimal digits, since logResult turns the string back into a number; row
                // 3, box 7 gives 27.
                pupil.state.pcNumber = std::to_string(10 * (r - 1) + i);
                return;
            }
        }
    }
}

} // namespace

void runDriveAndPcSetup(Pupil& pupil, Step step) {
    // Preset by the room's administrator, so that no two PCs write the same file; one of the
    // two alone is not enough to skip anything.
    if (pupil.presetDriveLetter && pupil.presetPcNumber) {
        pupil.state.driveLetter = std::string(1, *pupil.presetDriveLetter);
        pupil.state.pcNumber = std::to_string(*pupil.presetPcNumber);
        // Checked where the pupil would have chosen it, not after a whole kanji.
        waitForClassDrive(pupil, step);
        return;
    }
    chooseDrive(pupil, step);
    waitForClassDrive(pupil, step);
    choosePcNumber(pupil, step);
}

void saveResult(Pupil& pupil, Step step) {
    const ProgramState& state = pupil.state;
    const ResultRecord record = ResultRecord::encode(state.strokeMistakeFlags, state.currentKanji);
    // The log line tells when the kanji was finished, however long the share kept the record
    // waiting.
    const LoggedTest finished = LoggedTest::now();
    saveWhenPossible(pupil, [&] { writeResultRecord(state.driveLetter, state.pcNumber, record, step); }, step);
    logResult(pupil, finished, step);
}

void logResult(Pupil& pupil, LoggedTest test, Step step) {
    const ProgramState& state = pupil.state;
    try {
        test.pc = std::stoi(state.pcNumber);
        test.kanji = state.currentKanji;
        test.strokeCount = state.strokes.strokeCount;
        for (int s = 1; s <= state.strokes.strokeCount && s <= RECORDED_STROKES; ++s)
            if (state.strokeMistakeFlags[static_cast<std::size_t>(s)] != 0) test.wrongStrokes.push_back(s);
        test.unloggedBefore = pupil.unloggedTests;
        appendResultLog(state.driveLetter, test, step);
        pupil.unloggedTests = 0;
    } catch (const std::exception& error) {
        // The record is saved and the pupil goes on; the administrator's copy says why the
        // history misses this test, and the next line that gets through counts it.
        ++pupil.unloggedTests;
        std::fprintf(stderr, "mojitan: the test of PC %s was saved but not logged: %s\n", state.pcNumber.c_str(),
                     error.what());
    }
}

} // namespace mojitan::pupil
