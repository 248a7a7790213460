// The waits for the class drive: its notice, the retries, their lines on standard error.

#include "pupil/drive_wait.h"

#include <cstdio>
#include <string>

#include "shared/files/cp932.h"
#include "shared/files/numbers.h"
#include "shared/files/paths.h"
#include "shared/screen/image.h"

namespace mojitan::pupil {

namespace {

constexpr int NOTICE_COLOUR = 4, FRAME_COLOUR = 15, HEADLINE_COLOUR = 13, TEXT_COLOUR = 15, CLICK_COLOUR = 11,
              CODE_COLOUR = 14;
constexpr int TEXT_X = NOTICE_X1 + 12;
constexpr int STATUS_Y = 356;

// What is waited with: nothing yet (the drive was just chosen), or a finished result.
enum class Holding { NOTHING, A_RESULT };

// The notice's headline, by the failure's code: what keeps the share from the program.
std::string secondHeadline(FailureCode code) {
    switch (code) {
    case FailureCode::DRIVE_NOT_READY:
        return "つながりません"_sj;
    case FailureCode::ACCESS_DENIED:
        return "かきこめません"_sj;
    default:
        return "ほぞんできません"_sj;
    }
}

// Says on the notice that a try is under way, and brings it on screen before the try holds
// the program (a share that does not answer can take a while to say so).
void showTrying(Pupil& pupil, Step step) {
    pupil.screen.drawText(TEXT_X, STATUS_Y, "ためしています…"_sj, 1, 1, HEADLINE_COLOUR, step);
    pupil.screen.pause(2, step);
}

// Tries until `attempt` gets through. Every failure is shown and, when it differs from the
// last one, written to standard error with what is being waited for.
void retryUntilThrough(Pupil& pupil, Holding holding, const std::function<void()>& attempt,
                       const std::function<void()>& beforeFirstNotice, const std::string& waitingFor,
                       const std::string& done, Step step) {
    std::string lastLogged;
    int tries = 0;
    for (;;) {
        ++tries;
        try {
            attempt();
            break;
        } catch (const Failure& failure) {
            if (failure.what() != lastLogged) {
                lastLogged = failure.what();
                std::fprintf(stderr, "mojitan: %s; %s\n", failure.what(), waitingFor.c_str());
            }
            if (tries == 1) beforeFirstNotice();
            drawDriveNotice(pupil, holding == Holding::A_RESULT, failure, step);
        }
        // A press anywhere tries again at once, the time running out too.
        pupil.screen.waitForLeftPress(RETRY_TICKS, step);
        showTrying(pupil, step);
    }
    if (tries > 1) std::fprintf(stderr, "mojitan: %s at try %d\n", done.c_str(), tries);
}

} // namespace

void drawDriveNotice(Pupil& pupil, bool resultKept, const Failure& failure, Step step) {
    Screen& screen = pupil.screen;
    screen.fillBox(NOTICE_X1, NOTICE_Y1, NOTICE_X2, NOTICE_Y2, NOTICE_COLOUR, DrawOp::COPY, step);
    screen.drawBox(NOTICE_X1, NOTICE_Y1, NOTICE_X2, NOTICE_Y2, FRAME_COLOUR, LineStyle::SOLID, step);
    screen.drawBox(NOTICE_X1 + 3, NOTICE_Y1 + 3, NOTICE_X2 - 3, NOTICE_Y2 - 3, FRAME_COLOUR, LineStyle::SOLID, step);
    // The share as the main screen names it: 共有サーバ and the letter.
    screen.drawText(TEXT_X, 140, "共有サーバ"_sj + pupil.state.driveLetter + "に"_sj, 2, 2, HEADLINE_COLOUR, step);
    screen.drawText(TEXT_X, 178, secondHeadline(failure.code()), 2, 2, HEADLINE_COLOUR, step);
    if (resultKept) {
        screen.drawText(TEXT_X, 230, "かいた字のけっかは、とってあります。"_sj, 1, 1, TEXT_COLOUR, step);
        screen.drawText(TEXT_X, 256, "ほぞんできたら、先へすすみます。"_sj, 1, 1, TEXT_COLOUR, step);
    } else {
        screen.drawText(TEXT_X, 230, "このままでは、ほぞんできません。"_sj, 1, 1, TEXT_COLOUR, step);
        screen.drawText(TEXT_X, 256, "つながったら、先へすすみます。"_sj, 1, 1, TEXT_COLOUR, step);
    }
    screen.drawText(TEXT_X, 282, "先生にしらせてください。"_sj, 1, 1, TEXT_COLOUR, step);
    screen.drawText(TEXT_X, 324, "クリックで、もういちどためします。"_sj, 1, 1, CLICK_COLOUR, step);
    // The failure code, as the failure report shows it.
    screen.drawText(TEXT_X, 404, "番号"_sj + numberText(failure.number()), 1, 1, CODE_COLOUR, step);
}

void waitForClassDrive(Pupil& pupil, Step step) {
    const std::string letter = pupil.state.driveLetter;
    bool armed = false;
    retryUntilThrough(
        pupil, Holding::NOTHING, [&] { checkDriveThere(letter.empty() ? '\0' : letter[0], step); },
        [&] {
            // A screen of its own where the next one would have come; the menu button leaves it,
            // as nothing is held yet.
            pupil.screen.fillBox(0, 0, 799, 599, 2, DrawOp::COPY, step);
            drawMenuButton(pupil, step);
            armMenuClick(pupil, step);
            armed = true;
        },
        "waiting for drive " + letter + ":", "drive " + letter + ": is there", step);
    if (armed) disarmMenuClick(pupil, step);
}

void saveWhenPossible(Pupil& pupil, const std::function<void()>& save, Step step) {
    Image beneath;
    bool covered = false;
    const std::string test = "the test of PC " + pupil.state.pcNumber;
    try {
        retryUntilThrough(
            pupil, Holding::A_RESULT, save,
            [&] {
                beneath = pupil.screen.copyArea(NOTICE_X1, NOTICE_Y1, NOTICE_X2, NOTICE_Y2, step);
                covered = true;
            },
            test + " is kept until it is saved", test + " was saved", step);
    } catch (const WindowClosed&) {
        // The one way out of the wait: the administrator's copy says what was given up.
        if (covered) std::fprintf(stderr, "mojitan: %s was not saved: the window was closed\n", test.c_str());
        throw;
    }
    if (covered) pupil.screen.showImage(beneath, NOTICE_X1, NOTICE_Y1, step);
}

} // namespace mojitan::pupil
