/*
 * Turns the input events passed in into levels that can be read later and into runs of one armed
 * routine. A press only sets a flag in notePress; runIfPending later clears it and calls the
 * routine, so taking in an event never runs program code.
 */
#include "shared/screen/mouse_state.h"

namespace mojitan {

void MouseState::pointerMoved(int x, int y, bool inside, bool leftHeld) {
    if (!inside) return;
    x_ = x;
    y_ = y;
    leftDown_ = leftHeld;
}

void MouseState::leftPressed(bool inside) {
    if (inside) leftDown_ = true;
}

void MouseState::leftReleased(bool inside) {
    if (inside) leftDown_ = false;
}

void LeftPressHandler::arm(std::function<void()> routine) {
    routine_ = std::move(routine);
    armed_ = true;
}

void LeftPressHandler::disarm() {
    armed_ = false;
    pending_ = false;
    again_ = false;
}

void LeftPressHandler::notePress() {
    if (!armed_) return;
    if (running_)
        again_ = true;
    else
        pending_ = true;
}

void LeftPressHandler::runIfPending() {
    if (!pending_ || running_ || !armed_) return;
    pending_ = false;
    running_ = true;
    // The routine may re-arm with another routine while it runs; run a copy so the one
    // executing is not destroyed under it.
    std::function<void()> routine = routine_;
    // Done in a destructor so that it also happens when the routine throws. A remembered press is
    // dropped if the routine disarmed the handler.
    struct EndOfRun {
        LeftPressHandler& handler;
        ~EndOfRun() {
            handler.running_ = false;
            if (handler.again_ && handler.armed_) handler.pending_ = true;
            handler.again_ = false;
        }
    } endOfRun{*this};
    routine();
}

LeftPressHandler::State LeftPressHandler::state() const {
    if (running_) return State::RUNNING;
    if (!armed_) return State::DISARMED;
    return pending_ ? State::PENDING : State::ARMED;
}

} // namespace mojitan
