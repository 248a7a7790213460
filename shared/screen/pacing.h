#pragma once
// When the picture goes to the window, and how long an input poll may wait for input.
//
// The programs poll the mouse in tight loops and redraw the same things over and over (the
// drag loop draws and erases a disc, rewrites the counting word and the direction box on
// every pass). Two rules keep such loops off the CPU without costing latency:
//   - Presents: the picture is presented only when it differs from the one on screen (the
//     part drawn since the last present is compared with a copy of what was presented), at
//     most once per display frame. At a drawing step a difference must have lasted a frame,
//     so a disc drawn and at once erased again is never shown; at an input step (a poll, a
//     pause, a wait) it goes out as soon as a frame has passed.
//   - Poll waits: a poll that finds no input queued may wait for the next event, bounded; the
//     wait ends as soon as one arrives. A button poll waits the short bound when the picture
//     changed since the loop's last look, the long one when nothing changed at all, and not at
//     all after a pause (the pause was its wait) or when input taken in since the last look
//     has not been seen yet. A pointer read waits only when it repeats the previous pair of
//     pointer reads with nothing in between (re-reading the pointer until it moves).
//
// Screen owns one Pacing and tells it what each operation is.

#include <cstdint>
#include <vector>

#include "shared/screen/surface.h"

namespace mojitan {

class Backend;

class Pacing {
public:
    static constexpr std::int64_t FRAME_MICROS = 1'000'000 / 60;
    static constexpr std::int64_t POLL_WAIT_MICROS = 10'000;
    static constexpr std::int64_t IDLE_POLL_WAIT_MICROS = 50'000;

    // What the step boundary belongs to.
    enum class Step {
        DRAWING,       // a drawing operation or a text-grid change
        BUTTON_POLL,   // leftButtonDown
        POINTER_X,     // pointerX
        POINTER_Y,     // pointerY
        OTHER,         // everything else that takes in input (pause, arming, …)
    };

    Pacing(Backend& backend, Surface& surface);

    // How long the step may wait for input before it takes input in (0 for all but polls).
    // eventsTaken counts every input event taken in so far.
    std::int64_t waitBefore(Step step, std::uint64_t eventsTaken);
    // After the step has taken its input in.
    void stepDone(Step step, std::uint64_t eventsTaken);
    // A pause ran: the next button poll does not wait.
    void paused() { pausedSincePoll_ = true; }

    // Presents the surface if it differs from the picture on screen and a present is due.
    void presentIfDue(Step step);
    // Whether the picture on screen is out of date.
    bool presentPending();
    // Microseconds until a present is allowed again (0 = now).
    std::int64_t untilPresentDue();

    std::uint64_t presentCount() const { return presents_; }

private:
    bool differsFromScreen();
    void present(std::int64_t now);

    Backend& backend_;
    Surface& surface_;
    std::vector<Rgb> onScreen_;  // what the last present showed
    bool presentedOnce_ = false;
    std::int64_t lastPresentMicros_ = 0;
    std::uint64_t presents_ = 0;

    // The comparison with the screen, kept while the surface does not change.
    std::uint64_t comparedVersion_ = 0;
    bool differs_ = false;
    std::int64_t differsSinceMicros_ = 0;

    // Poll bookkeeping.
    bool pausedSincePoll_ = false;
    bool lookedBefore_ = false;
    std::uint64_t presentsAtLastLook_ = 0, eventsAtLastLook_ = 0;
    Step lastStep_ = Step::OTHER;
    std::uint64_t versionAtPointerX_ = 0, eventsAtPointerX_ = 0;
    bool pointerPairRead_ = false;  // pointerX then pointerY, nothing else since
};

} // namespace mojitan
