#pragma once
// The teacher program's mouse waits: the left button only, polled without pause (the
// screen layer keeps a poll that finds nothing off the CPU).

#include <source_location>

#include "shared/screen/screen.h"
#include "teacher/selection_state.h"

namespace mojitan::teacher {

using Step = std::source_location;

// Loops while the left button is down.
void waitForRelease(Screen& screen, Step step = Step::current());
// Loops while the left button is up.
void waitForPress(Screen& screen, Step step = Step::current());
// The pointer position as the press point: x first, then y.
void takeMousePoint(Screen& screen, SelectionState& state, Step step = Step::current());

} // namespace mojitan::teacher
