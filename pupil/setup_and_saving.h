#pragma once
// ManualTest's setup and its record: the drive screen and the PC-number screen, and the
// saving of each finished kanji's mistakes to "<drive>:\mjtn\<pc>.dat".

#include "pupil/main_flow.h"

namespace mojitan::pupil {

// Asks for the drive letter, then the PC number; returns when both are chosen. With both
// preset for this PC (Pupil::presetDriveLetter and presetPcNumber) it takes those instead
// and shows neither screen.
void runDriveAndPcSetup(Pupil& pupil, Step step = Step::current());
// Writes the current kanji's mistake flags through the records layer (never directly).
void saveResult(Pupil& pupil, Step step = Step::current());

} // namespace mojitan::pupil
