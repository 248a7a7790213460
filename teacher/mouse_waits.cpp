// The teacher program's mouse waits.
#include "teacher/mouse_waits.h"

namespace mojitan::teacher {

// Turns button polls into blocking waits and stores the press point. takeMousePoint doesn't wait,
// so it belongs right after waitForPress.
void waitForRelease(Screen& screen, Step step) {
    while (screen.leftButtonDown(step)) {
    }
}

void waitForPress(Screen& screen, Step step) {
    while (!screen.leftButtonDown(step)) {
    }
}

void takeMousePoint(Screen& screen, SelectionState& state, Step step) {
    state.mouseX = screen.pointerX(step);
    state.mouseY = screen.pointerY(step);
}

} // namespace mojitan::teacher
