#include "shared/screen/pacing.h"

#include <algorithm>
#include <cstring>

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

void Pacing::presentIfDue(Step step) {
    if (!presentPending()) return;
    const std::int64_t now = backend_.nowMicros();
    if (presentedOnce_) {
        if (now - lastPresentMicros_ < FRAME_MICROS) return;
        // While drawing, a change shows once it has lasted a frame: what a loop draws and at
        // once erases again never reaches the screen.
        if (step == Step::DRAWING && now - differsSinceMicros_ < FRAME_MICROS) return;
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

std::int64_t Pacing::waitBefore(Step step, std::uint64_t eventsTaken) {
    switch (step) {
    case Step::BUTTON_POLL: {
        // Input taken in since the last look has not been seen yet: waiting now could let a
        // release pass over a press unseen.
        if (pausedSincePoll_ || eventsTaken != eventsAtLastLook_) return 0;
        const bool nothingChanged = lookedBefore_ && presents_ == presentsAtLastLook_ && !presentPending();
        return nothingChanged ? IDLE_POLL_WAIT_MICROS : POLL_WAIT_MICROS;
    }
    case Step::POINTER_X:
        // The previous pointerX, pointerY pair again, with nothing drawn or taken in since:
        // the loop is waiting for the pointer to move.
        if (lastStep_ == Step::POINTER_Y && pointerPairRead_ && eventsTaken == eventsAtPointerX_ &&
            surface_.version() == versionAtPointerX_)
            return IDLE_POLL_WAIT_MICROS;
        return 0;
    default:
        return 0;
    }
}

void Pacing::stepDone(Step step, std::uint64_t eventsTaken) {
    switch (step) {
    case Step::BUTTON_POLL:
        pausedSincePoll_ = false;
        lookedBefore_ = true;
        presentsAtLastLook_ = presents_;
        eventsAtLastLook_ = eventsTaken;
        break;
    case Step::POINTER_X:
        versionAtPointerX_ = surface_.version();
        eventsAtPointerX_ = eventsTaken;
        pointerPairRead_ = false;
        break;
    case Step::POINTER_Y:
        pointerPairRead_ = lastStep_ == Step::POINTER_X;
        break;
    default:
        break;
    }
    lastStep_ = step;
}

} // namespace mojitan
