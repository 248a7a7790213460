// Start-up, the opening screen, the waits, the menu button and the failure report.

#include "pupil/main_flow.h"

#include <cstdio>
#include <new>
#include <string>

#include "pupil/modes.h"
#include "pupil/setup_and_saving.h"
#include "shared/files/cp932.h"
#include "shared/files/file_table.h"
#include "shared/files/numbers.h"

namespace mojitan::pupil {

namespace {

// The menu button, top right of the main screen.
constexpr int MENU_X1 = 744, MENU_Y1 = 10, MENU_X2 = 795, MENU_Y2 = 35;

// The opening screen's two choices.
constexpr int AUTO_X1 = 100, AUTO_Y1 = 400, AUTO_X2 = 390, AUTO_Y2 = 585;
constexpr int MANUAL_X1 = 400, MANUAL_Y1 = 400, MANUAL_X2 = 690, MANUAL_Y2 = 585;

// Where both failure reports stand on the text grid.
constexpr int REPORT_COLUMN = 1, REPORT_ROW = 13, REPORT_COLOUR = 5;

const std::string& moduleName() {
    static const std::string name = "児童用"_sj;
    return name;
}

// A picture of the setup screens that cannot be loaded: the failure hook does not exist yet,
// so the window says which file and why, and the program ends after a key.
[[noreturn]] void reportMissingPicture(Pupil& pupil, std::string_view fileName, const Failure& failure) {
    std::fprintf(stderr, "mojitan: %s: %s\n", std::string(fileName).c_str(), failure.what());
    Screen& screen = pupil.screen;
    screen.setTextPosition(REPORT_COLUMN, REPORT_ROW);
    screen.setTextColour(REPORT_COLOUR);
    screen.printLine({PrintItem::text(toCp932(fileName)), PrintItem::text(" を読み込めません　番号"_sj),
                      PrintItem::number(failure.number())});
    screen.haltWithNotice(moduleName(), failure.stepLine());
    screen.pause(0);  // a window closed during the notice ends with status 0
    throw ProgramEnded{1};
}

Image loadPicture(Pupil& pupil, std::string_view fileName) {
    try {
        return pupil.screen.loadImage(toCp932(fileName));
    } catch (const Failure& failure) {
        reportMissingPicture(pupil, fileName, failure);
    } catch (const std::bad_alloc&) {
        reportMissingPicture(pupil, fileName, Failure(FailureCode::OUT_OF_MEMORY, Step::current(), "out of memory"));
    }
}

} // namespace

void startUp(Pupil& pupil) {
    Screen& screen = pupil.screen;
    // The window, its caption and typeface are opened by the caller (main or a test).
    screen.clearWindow();
    pupil.state = ProgramState{};
    pupil.pcPicture = loadPicture(pupil, "pa1.bmp");
    pupil.drivePicture = loadPicture(pupil, "pa2.bmp");

    for (;;) {
        // The restart point.
        try {
            screen.armLeftPress([&pupil] { menuClickHandler(pupil); });
            runOpeningScreen(pupil);
        } catch (const RestartRequested&) {
            continue;
        } catch (const Failure& failure) {
            // The administrator's copy of what the window reports, with the file behind it.
            std::fprintf(stderr, "mojitan: %s\n", failure.what());
            reportFatalError(pupil, failure.number(), failure.stepLine());
        } catch (const std::bad_alloc&) {
            // Whatever ran out of memory has let go of what it held by now, so the report
            // can be drawn; the step is this handler's, as no statement is known.
            const Failure outOfMemory(FailureCode::OUT_OF_MEMORY, Step::current(), "out of memory");
            std::fprintf(stderr, "mojitan: %s\n", outOfMemory.what());
            reportFatalError(pupil, outOfMemory.number(), outOfMemory.stepLine());
        }
    }
}

void runOpeningScreen(Pupil& pupil) {
    Screen& screen = pupil.screen;
    ProgramState& state = pupil.state;
    state.animationDelay = OPENING_ANIMATION_DELAY;
    screen.fillBox(0, 0, 799, 599, 2);
    screen.drawText(620, 10, "左クリック:先へ"_sj, 1, 1, 15);

    static const std::string first = "あなたは、他の人が書くところを見て、"_sj;
    static const std::string second = "自分の筆順とちがうと感じたことがありませんか。"_sj;
    static const std::string third = "自分が書くところを他の人が見ているので、"_sj;
    static const std::string fourth = "はずかしいと思ったことはありませんか。"_sj;
    // The first and third sentences stop short of their final "、".
    typeText(pupil, first, 27, 34, 30, 2, 13, 17);
    typeText(pupil, second, 27, 34, 90, 2, 13);
    animationPause(pupil);
    typeText(pupil, third, 27, 34, 170, 2, 13, 19);
    typeText(pupil, fourth, 57, 34, 230, 2, 13);

    screen.drawText(30, 300, "◎　正しい筆順を身につけて自信を持とう！"_sj, 2, 2, 11);
    screen.drawText(60, 350, "どのモードでやりますか？クリックしてね。"_sj, 2, 2, 15);
    screen.fillBox(AUTO_X1, AUTO_Y1, AUTO_X2, AUTO_Y2, 10);
    screen.drawText(100, 400, "自動"_sj, 8, 8, 11);
    screen.drawText(130, 540, "練習モード"_sj, 2, 2, 11);
    screen.fillBox(MANUAL_X1, MANUAL_Y1, MANUAL_X2, MANUAL_Y2, 7);
    screen.drawText(400, 400, "手動"_sj, 8, 8, 13);
    screen.drawText(430, 540, "検査モード"_sj, 2, 2, 13);
    disarmMenuClick(pupil);

    waitUntilButtonUp(pupil);
    for (;;) {
        if (!screen.leftButtonDown()) continue;
        const int x = screen.pointerX();
        const int y = screen.pointerY();
        if (inside(x, y, AUTO_X1, AUTO_Y1, AUTO_X2, AUTO_Y2)) {
            state.pupilMode = PupilMode::AUTO_PRACTICE;
            waitForRelease(pupil);
            runAutoPractice(pupil);
        }
        if (inside(x, y, MANUAL_X1, MANUAL_Y1, MANUAL_X2, MANUAL_Y2)) {
            state.pupilMode = PupilMode::MANUAL_TEST;
            runDriveAndPcSetup(pupil);  // draws at once, the button possibly still down
            waitForRelease(pupil);
            runManualTest(pupil);
        }
    }
}

void typeText(Pupil& pupil, std::string_view cp932Text, int firstX, int stepX, int y, int magnification,
              int colour, int characters, Step step) {
    int k = 0;
    std::size_t offset = 0;
    for (const Cp932Char& c : decodeCp932(cp932Text)) {
        if (characters >= 0 && k == characters) break;
        pupil.screen.drawText(firstX + stepX * k, y, cp932Text.substr(offset, c.bytes), magnification,
                              magnification, colour, step);
        offset += c.bytes;
        ++k;
        animationPause(pupil, step);
    }
}

void animationPause(Pupil& pupil, Step step) {
    // The length is fixed when the pause starts: a press during it shortens only later ones.
    const int delay = pupil.state.animationDelay;
    if (delay == 0) return;
    pupil.screen.pause(delay + 1, step);
}

void waitForPress(Pupil& pupil, Step step) {
    while (!pupil.screen.leftButtonDown(step)) pupil.screen.pause(1, step);
}

void waitForRelease(Pupil& pupil, Step step) {
    while (pupil.screen.leftButtonDown(step)) pupil.screen.pause(1, step);
}

void waitUntilButtonUp(Pupil& pupil, Step step) {
    while (pupil.screen.leftButtonDown(step)) {
    }
}

void drawMenuButton(Pupil& pupil, Step step) {
    pupil.screen.fillBox(MENU_X1, MENU_Y1, MENU_X2, MENU_Y2, 3, DrawOp::COPY, step);
    typeText(pupil, "メニュ-"_sj, 746, 12, 14, 1, 15, -1, step);
}

void eraseMenuButton(Pupil& pupil, Step step) {
    pupil.screen.fillBox(MENU_X1, MENU_Y1, MENU_X2, MENU_Y2, 2, DrawOp::COPY, step);
}

void armMenuClick(Pupil& pupil, Step step) {
    pupil.screen.armLeftPress([&pupil] { menuClickHandler(pupil); }, step);
}

void disarmMenuClick(Pupil& pupil, Step step) { pupil.screen.disarmLeftPress(step); }

void menuClickHandler(Pupil& pupil) {
    pupil.state.animationDelay = 0;
    const int x = pupil.screen.pointerX();
    const int y = pupil.screen.pointerY();
    if (!inside(x, y, MENU_X1, MENU_Y1, MENU_X2, MENU_Y2)) return;
    // Abandon everything: the kanji in progress is dropped with its open file, nothing is
    // written.
    resetProgramState(pupil);
    closeAllFiles();
    throw RestartRequested{};
}

void resetProgramState(Pupil& pupil) {
    // The counting words are constants outside the state; the pictures stay loaded.
    pupil.state = ProgramState{};
}

void reportFatalError(Pupil& pupil, int failureCode, int stepNumber) {
    Screen& screen = pupil.screen;
    // The notice is final: no menu press may restart the program from it.
    screen.disarmLeftPress();
    closeAllFiles();
    screen.setTextPosition(REPORT_COLUMN, REPORT_ROW);
    screen.setTextColour(REPORT_COLOUR);
    screen.printLine({PrintItem::text("番号"_sj), PrintItem::number(failureCode, PrintContinuation::NEXT_ZONE),
                      PrintItem::text("行"_sj), PrintItem::number(stepNumber)});
    screen.haltWithNotice(moduleName(), stepNumber);
    screen.pause(0);  // a window closed during the notice ends with status 0
    throw ProgramEnded{1};
}

} // namespace mojitan::pupil
