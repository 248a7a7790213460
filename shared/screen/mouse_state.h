#pragma once
// The window's record of the mouse, and the one armed left-press handler. Both are plain
// state machines fed by the Screen at its step boundaries.

#include <functional>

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
