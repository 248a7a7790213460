#pragma once
// ManualTest's setup and its record: the drive screen and the PC-number screen, and the
// saving of each finished kanji's mistakes to "<drive>:\mjtn\<pc>.dat", and its line in the
// lesson log "<drive>:\mjtn\log\<pc>.csv".

#include "pupil/main_flow.h"
#include "shared/records/result_log.h"

namespace mojitan::pupil {

// Asks for the drive letter, then the PC number; returns when both are chosen. With both
// preset for this PC (Pupil::presetDriveLetter and presetPcNumber) it takes those instead
// and shows neither screen. Either way the drive is checked before the PC number is asked
// for or the setup returns, and waited for while it is not there (drive_wait.h).
void runDriveAndPcSetup(Pupil& pupil, Step step = Step::current());
// Writes the current kanji's mistake flags through the records layer (never directly), then
// logs the test. A record the share does not take is kept and saved when it does
// (saveWhenPossible); the log line follows the record.
void saveResult(Pupil& pupil, Step step = Step::current());
// Appends the finished test to the PC's lesson log; `test` holds when it was finished and
// on which machine (LoggedTest::now()), the rest is taken from the program state. A log that
// cannot be written changes nothing of the save: the failure goes to standard error and is
// counted in the next line.
void logResult(Pupil& pupil, LoggedTest test, Step step = Step::current());

} // namespace mojitan::pupil
