#pragma once
// When the class drive cannot be reached (or cannot take a record): the pupil program waits
// for it instead of ending, and a finished result is never thrown away.
//
// A notice in the writing area says so in Japanese, with the failure's code; a press anywhere
// tries again at once, and so does the program by itself every RETRY_TICKS. What the notice
// says follows the code of the failure (72: the share cannot be reached, 75: it cannot be
// written, others: the result cannot be saved), so the same flow serves whatever stands
// behind the records: a drive, a share, a server. Every failure goes to standard error with
// its code, once until it changes, and so does the end of the wait.
//
// Two waits use it:
//   - waitForClassDrive, where the drive has just been chosen or taken from this PC's
//     settings: the drive is checked before the first screen that needs it; the menu button
//     is armed meanwhile (nothing is held yet, and a wrong letter can be chosen again);
//   - saveWhenPossible, with a finished kanji: the result is kept until it is saved. Nothing
//     but closing the window ends that wait, which abandons the result.

#include <functional>

#include "pupil/main_flow.h"

namespace mojitan::pupil {

// How long the program waits for a press before it tries again by itself: 5 s.
constexpr long RETRY_TICKS = 500;

// The notice's box, inside the writing area (clear of the tries table on the left and of the
// kanji table on the right).
constexpr int NOTICE_X1 = 212, NOTICE_Y1 = 128, NOTICE_X2 = 557, NOTICE_Y2 = 434;

// Draws the notice in its box: what keeps the share away (by the failure's code), whether a
// finished result is kept, what happens next, and the code.
void drawDriveNotice(Pupil& pupil, bool resultKept, const Failure& failure, Step step = Step::current());

// Checks drive `driveLetter` (checkDriveThere) and, while it is not there, shows the notice
// on a screen of its own with the menu button and tries again.
void waitForClassDrive(Pupil& pupil, Step step = Step::current());

// Runs save until it no longer throws a Failure. After each failure the notice stands over
// the writing area; when the save has got through, the writing area is as it was before.
void saveWhenPossible(Pupil& pupil, const std::function<void()>& save, Step step = Step::current());

} // namespace mojitan::pupil
