/*
 * Tracks the pointer and left button, spaces out queued events so that a short click's press is
 * not undone at once, and runs a routine after a press. Events enter ShortClickKeeper through
 * queue() and leave in order through next(); ready() tells beforehand whether next() would give
 * one, without changing anything. In LeftPressHandler, notePress() only records the press, and
 * runIfPending() does the running.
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

// A move without the button held counts as well, since MouseState::pointerMoved clears the button
// from it just as a release does.
bool ShortClickKeeper::bringsTheButtonUp(const BackendEvent& event) {
    if (!event.inside) return false;
    return event.type == BackendEvent::Type::LEFT_RELEASE ||
           (event.type == BackendEvent::Type::POINTER_MOVE && !event.leftHeld);
}

bool ShortClickKeeper::releaseQueued() const {
    for (const BackendEvent& event : queue_) {
        // A release behind another press belongs to that press.
        if (event.type == BackendEvent::Type::LEFT_PRESS) return false;
        if (bringsTheButtonUp(event)) return true;
    }
    return false;
}

void ShortClickKeeper::queue(const BackendEvent& event) {
    // A new press: what was held for the one before goes on ahead of it.
    if (event.type == BackendEvent::Type::LEFT_PRESS && event.inside) {
        holding_ = false;
        pressUnseen_ = false;
    }
    queue_.push_back(event);
}

bool ShortClickKeeper::ready(Step step) const {
    if (queue_.empty()) return false;
    if (holding_) return holdEnds(step);
    return !(enabled_ && pressUnseen_ && bringsTheButtonUp(queue_.front()));
}

std::optional<BackendEvent> ShortClickKeeper::next(Step step) {
    if (queue_.empty()) return std::nullopt;
    if (holding_) {
        if (!holdEnds(step)) return std::nullopt;
        holding_ = false;
        pressUnseen_ = false;
    }
    // The release stays queued and this call gives nothing; a later call passes it on once
    // holdEnds(step) agrees.
    if (enabled_ && pressUnseen_ && bringsTheButtonUp(queue_.front())) {
        holding_ = true;
        return std::nullopt;
    }
    const BackendEvent event = queue_.front();
    queue_.pop_front();
    if (enabled_ && event.type == BackendEvent::Type::LEFT_PRESS && event.inside) {
        pressUnseen_ = true;
        if (releaseQueued()) holding_ = true;
    }
    return event;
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
    // Presses during a run merge into one further run, however many there are.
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
    // The destructor also runs when the routine throws, so running_ cannot stay set and block
    // later runs.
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
    // Tested first, because a routine may disarm the handler while it is still running.
    if (running_) return State::RUNNING;
    if (!armed_) return State::DISARMED;
    return pending_ ? State::PENDING : State::ARMED;
}

} // namespace mojitan
