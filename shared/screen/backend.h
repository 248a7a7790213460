#pragma once
// What a Screen needs from the platform underneath it: a window that shows the surface,
// input events in drawing-area pixels, and a clock. Two implementations: the SDL window
// (backends/sdl_backend.h) and the headless scripted one with a virtual clock
// (backends/scripted_backend.h). The Screen owns the policy (step boundaries, the mouse
// model, when to present); a backend only moves pixels and events.

#include <cstdint>
#include <string_view>

namespace mojitan {

class Surface;

// One input event, already mapped to drawing-area pixels by the backend. A mouse and a pen
// are the pointer's events; a touchscreen's contacts come as they are, and the Screen decides
// which of them is the pointer (writing_contact.h).
struct BackendEvent {
    enum class Type {
        POINTER_MOVE,  // x, y, inside, leftHeld
        LEFT_PRESS,    // x, y, inside
        LEFT_RELEASE,  // x, y, inside
        TOUCH_DOWN,    // contact, x, y, inside: a finger landed on a touchscreen
        TOUCH_MOVE,    // contact, x, y, inside
        TOUCH_UP,      // contact, x, y, inside: it lifted
        KEY_PRESS,
        CLOSE,         // the user asked to close the window
    };
    Type type = Type::POINTER_MOVE;
    int x = 0, y = 0;
    bool inside = false;    // the pointer was inside the 800 × 600 drawing area
    bool leftHeld = false;  // button flags of a movement: the left button was down
    std::int64_t contact = 0;  // which finger, from its landing to its lift
};

class Backend {
public:
    virtual ~Backend() = default;

    // Creates the window with its 800 × 600 drawing area. The surface outlives the backend's
    // use of it; a backend may read it at any time to repaint.
    virtual void openWindow(std::string_view cp932Caption, const Surface& surface) = 0;

    // Moves the oldest queued input event into `event`. When none is queued, waits for one
    // for at most waitMicros (0 = do not wait); returns false when none came.
    virtual bool nextEvent(BackendEvent& event, std::int64_t waitMicros) = 0;

    // Shows the surface as it is now.
    virtual void present(const Surface& surface) = 0;

    // Monotonic time in microseconds.
    virtual std::int64_t nowMicros() = 0;

    // Waits until nowMicros() reaches the deadline without taking in any input event (they
    // stay queued, in order); the window keeps its picture meanwhile. False when the wait was
    // cut short because the program is asked to end (a CLOSE event is then queued).
    virtual bool sleepUntil(std::int64_t deadlineMicros) = 0;

    // Called once at every step boundary; the scripted backend advances its clock here.
    virtual void stepTick() {}
};

} // namespace mojitan
