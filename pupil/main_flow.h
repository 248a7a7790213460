#pragma once
// The spine of the pupil program: start-up, the opening screen with the choice of mode, the
// typed texts' pauses, the mouse waits, the menu button and its armed handler, the restart,
// and the failure report.
//
// Control flow: the menu handler throws RestartRequested, which leaves whatever screen
// operation it ran at and is caught at the restart point of startUp; a Failure goes to
// reportFatalError, which ends the run with ProgramEnded; WindowClosed (shared/screen)
// passes through everything to main.

#include <source_location>
#include <string_view>

#include "pupil/program_state.h"
#include "shared/files/failure.h"

namespace mojitan::pupil {

using Step = std::source_location;

// Not std::exceptions, so that no handler meant for failures takes them.
struct RestartRequested {};
struct ProgramEnded {
    int status;
};

// Runs the program on an open window until it ends: throws ProgramEnded (after a failure
// report and a key) or WindowClosed.
[[noreturn]] void startUp(Pupil& pupil);
[[noreturn]] void runOpeningScreen(Pupil& pupil);

void animationPause(Pupil& pupil, Step step = Step::current());
void waitForPress(Pupil& pupil, Step step = Step::current());
void waitForRelease(Pupil& pupil, Step step = Step::current());
// Polls without pause until the left button is up.
void waitUntilButtonUp(Pupil& pupil, Step step = Step::current());

void drawMenuButton(Pupil& pupil, Step step = Step::current());
void eraseMenuButton(Pupil& pupil, Step step = Step::current());
void armMenuClick(Pupil& pupil, Step step = Step::current());
void disarmMenuClick(Pupil& pupil, Step step = Step::current());
void menuClickHandler(Pupil& pupil);
void resetProgramState(Pupil& pupil);

[[noreturn]] void reportFatalError(Pupil& pupil, int failureCode, int stepNumber);

// Text drawn one character at a time, each followed by animationPause: character k (from 1)
// at x = firstX + stepX·(k − 1). `characters` limits how many are drawn (−1: all).
void typeText(Pupil& pupil, std::string_view cp932Text, int firstX, int stepX, int y, int magnification,
              int colour, int characters = -1, Step step = Step::current());

// Strict hot rectangle: an edge is outside.
constexpr bool inside(double x, double y, double x1, double y1, double x2, double y2) {
    return x1 < x && x < x2 && y1 < y && y < y2;
}

} // namespace mojitan::pupil
