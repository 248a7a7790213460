#pragma once
// The window's record of the mouse, the keeper of short clicks in front of it, and the one
// armed left-press handler. All are plain state machines fed by the Screen at its step
// boundaries.

#include <deque>
#include <functional>
#include <optional>

#include "shared/screen/backend.h"

namespace mojitan {

// Only what happens inside the drawing area counts: a movement outside leaves x, y and the
// button as they were (so a button held while leaving stays down until the next movement
// inside or the next button event there), and a press does not move the recorded position.
class MouseState {
public:
    void pointerMoved(int x, int y, bool inside, bool leftHeld);
    void leftPressed(bool inside);
    void leftReleased(bool inside);

    int x() const { return x_; }
    int y() const { return y_; }
    bool leftButtonDown() const { return leftDown_; }

private:
    int x_ = 0, y_ = 0;
    bool leftDown_ = false;
};

// The button is a level the programs look at in polling loops, so a press and its release
// that both arrive between two looks would leave it up at both: a tap on a touchpad, a pen's
// tap, an assistive switch or `xdotool click` would be lost. The keeper stands between the
// backend's events and MouseState and holds back what would bring the button up again while
// the press has not been looked at yet, together with everything after it:
//   - the press is seen at the next look at the button, at the position it was made (when the
//     release is already queued behind the press, the movements between them wait too);
//   - the rest goes on to MouseState at the first poll, after that look, that ends a round of
//     the same operations as the round before (the program is going round a polling loop
//     again): a wait for the release sees it at its next look, the tracing's drag loop sees a
//     dab end where it ended, and a screen that goes on to draw first sees the release only
//     once it waits again.
// Two things end a hold early, so that nothing waits on what cannot come: a loop that polls
// only the pointer (it waits for the pointer to move, which the hold would keep from it), and
// the next press (the armed handler reads the pointer where that press was made; polling sees
// the newer click). A press that stays down until the program has looked passes as before.
class ShortClickKeeper {
public:
    // Off: every event passes at once (the plain polling, for comparisons).
    void setEnabled(bool on) { enabled_ = on; }
    bool enabled() const { return enabled_; }

    // What the step taking the events in is.
    struct Step {
        bool pointerPoll = false;  // pointerX
        bool pollingLoop = false;  // a poll that ends a round like the one before it
    };

    // A pointer or button event from the backend, in arrival order.
    void queue(const BackendEvent& event);
    // The next event that may reach MouseState at this step, or nothing.
    std::optional<BackendEvent> next(Step step);
    // Whether next(step) has an event for MouseState (a poll need not wait for input).
    bool ready(Step step) const;
    // A look at the button has taken the level as it is now.
    void buttonLooked() { pressUnseen_ = false; }

    bool holding() const { return holding_; }

private:
    static bool bringsTheButtonUp(const BackendEvent& event);
    bool releaseQueued() const;
    bool holdEnds(Step step) const { return step.pollingLoop && (!pressUnseen_ || step.pointerPoll); }

    std::deque<BackendEvent> queue_;
    bool enabled_ = true;
    bool pressUnseen_ = false;  // a press reached MouseState and no look at the button since
    bool holding_ = false;      // the front of the queue waits (see above)
};

// Disarmed: presses are ignored. Armed: a press makes it pending. Pending: it runs at the
// next step boundary. Running: one further press is remembered (more add nothing) and makes
// it pending again once the run has ended. Disarming drops a pending or remembered press.
class LeftPressHandler {
public:
    enum class State { DISARMED, ARMED, PENDING, RUNNING };

    // Installs the routine and arms it; arming again while armed keeps a pending press.
    void arm(std::function<void()> routine);
    void disarm();
    // A press of the left button inside the drawing area.
    void notePress();
    // Runs the routine if it is pending and not already running. Whatever the routine throws
    // passes through; the handler is left consistent (no longer running).
    void runIfPending();

    State state() const;
    bool pressRemembered() const { return again_; }

private:
    std::function<void()> routine_;
    bool armed_ = false, pending_ = false, running_ = false, again_ = false;
};

} // namespace mojitan
