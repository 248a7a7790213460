#include "shared/screen/pacing.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "shared/screen/backend.h"

namespace mojitan {

Pacing::Pacing(Backend& backend, Surface& surface)
    : backend_(backend), surface_(surface),
      onScreen_(static_cast<std::size_t>(DRAWING_WIDTH) * DRAWING_HEIGHT) {}

// ---- presents ---------------------------------------------------------------------------

bool Pacing::differsFromScreen() {
    if (surface_.version() == comparedVersion_) return differs_;
    comparedVersion_ = surface_.version();
    const PixelRect& area = surface_.changedArea();
    bool differs = false;
    if (!area.empty()) {
        const std::size_t rowBytes = static_cast<std::size_t>(area.right - area.left + 1) * sizeof(Rgb);
        for (int y = area.top; y <= area.bottom && !differs; ++y) {
            const std::size_t offset = static_cast<std::size_t>(y) * DRAWING_WIDTH + area.left;
            differs = std::memcmp(surface_.pixels() + offset, onScreen_.data() + offset, rowBytes) != 0;
        }
    }
    if (differs && !differs_) differsSinceMicros_ = backend_.nowMicros();
    differs_ = differs;
    return differs_;
}

bool Pacing::presentPending() { return !presentedOnce_ || differsFromScreen(); }

std::int64_t Pacing::untilPresentDue() {
    if (!presentedOnce_) return 0;
    return std::max<std::int64_t>(0, lastPresentMicros_ + FRAME_MICROS - backend_.nowMicros());
}

void Pacing::holdDrawingPresents(bool on) {
    if (on && !holdingDrawing_) holdingSinceMicros_ = backend_.nowMicros();
    if (on) buttonRound_.wholePicture = pointerRound_.wholePicture = true;
    holdingDrawing_ = on;
}

void Pacing::presentIfDue(Step step) {
    if (!presentPending()) return;
    const std::int64_t now = backend_.nowMicros();
    if (presentedOnce_) {
        if (now - lastPresentMicros_ < FRAME_MICROS) return;
        // While drawing, a change shows once it has lasted a frame: what a loop draws and at
        // once erases again never reaches the screen.
        if (step == Step::DRAWING && now - differsSinceMicros_ < FRAME_MICROS) return;
        // A whole picture in the making shows when it is done (or late).
        if (step == Step::DRAWING && holdingDrawing_ && now - holdingSinceMicros_ < WHOLE_PICTURE_HOLD_MICROS) return;
    }
    present(now);
}

void Pacing::present(std::int64_t now) {
    backend_.present(surface_);
    const PixelRect area = presentedOnce_ ? surface_.changedArea()
                                          : PixelRect{0, 0, DRAWING_WIDTH - 1, DRAWING_HEIGHT - 1};
    if (!area.empty()) {
        const std::size_t rowPixels = static_cast<std::size_t>(area.right - area.left + 1);
        for (int y = area.top; y <= area.bottom; ++y) {
            const std::size_t offset = static_cast<std::size_t>(y) * DRAWING_WIDTH + area.left;
            std::copy_n(surface_.pixels() + offset, rowPixels, onScreen_.data() + offset);
        }
    }
    surface_.forgetChanges();
    comparedVersion_ = surface_.version();
    differs_ = false;
    presentedOnce_ = true;
    lastPresentMicros_ = now;
    ++presents_;
}

// ---- poll waits -------------------------------------------------------------------------

Pacing::Round& Pacing::roundOf(Step step) { return step == Step::BUTTON_POLL ? buttonRound_ : pointerRound_; }

std::uint64_t Pacing::withOperation(std::uint64_t operations, Step step) {
    return operations * 31 + static_cast<std::uint64_t>(step) + 1;
}

bool Pacing::repeatsItsLastRound(const Round& round, Step step, std::uint64_t eventsTaken) {
    // The round ends with this poll itself.
    return !round.paused && withOperation(round.operations, step) == round.previousOperations &&
           eventsTaken == round.eventsAtPoll;
}

bool Pacing::isPureWait(const Round& round, Step step, std::uint64_t eventsTaken) {
    // The pause of the round does not count against it: it is part of the round. The picture
    // must have been on screen at both ends of the round with nothing presented in between,
    // so a loop that changes it every round (and back, between two frames) keeps its pace.
    return !round.wholePicture && withOperation(round.operations, step) == round.previousOperations &&
           eventsTaken == round.eventsAtPoll &&
           presents_ == round.presentsAtPoll && !round.pendingAtPoll && !presentPending();
}

bool Pacing::pollRepeatsItsRound(Step step) {
    if (step != Step::BUTTON_POLL && step != Step::POINTER_X) return false;
    const Round& round = roundOf(step);
    return withOperation(round.operations, step) == round.previousOperations;
}

std::int64_t Pacing::waitBefore(Step step, std::uint64_t eventsTaken) {
    if (step != Step::BUTTON_POLL && step != Step::POINTER_X) return 0;
    const Round& round = roundOf(step);
    if (quietWaits_ && isPureWait(round, step, eventsTaken)) return QUIET_WAIT_MICROS;
    if (!repeatsItsLastRound(round, step, eventsTaken)) return 0;
    const bool changed = presents_ != round.presentsAtPoll || presentPending();
    if (step == Step::POINTER_X) return changed ? 0 : IDLE_POLL_WAIT_MICROS;
    return changed ? POLL_WAIT_MICROS : IDLE_POLL_WAIT_MICROS;
}

void Pacing::stepDone(Step step, std::uint64_t eventsTaken) {
    // Every operation is part of the current round of both kinds of poll.
    for (Round* round : {&buttonRound_, &pointerRound_})
        round->operations = withOperation(round->operations, step);
    if (step == Step::BUTTON_POLL || step == Step::POINTER_X) {
        Round& round = roundOf(step);
        round.previousOperations = round.operations;
        round.operations = 0;
        round.eventsAtPoll = eventsTaken;
        round.presentsAtPoll = presents_;
        round.pendingAtPoll = presentPending();
        round.paused = false;
        round.wholePicture = false;
    }
}

} // namespace mojitan
