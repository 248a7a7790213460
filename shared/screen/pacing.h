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
//     wait ends as soon as one arrives. It waits only while the program goes round the same
//     loop with nothing new: the operations since its previous poll of the same kind (button,
//     or pointer x) are the same as those of the round before, no input was taken in since,
//     and no pause ran (a pause was the loop's wait). So a loop that idles waits from its
//     third round on, while a program that asks the button again right after finding it down
//     (and then goes on to judge the press) never waits. A button poll waits the short bound
//     when the picture changed in the last round, the long one when nothing changed at all; a
//     pointer read only when nothing changed.
//   - Quiet waits: a pure wait is a round that repeats the one before it with no input taken
//     in and nothing new on the screen (nothing presented, nothing waiting to be presented at
//     either end of the round). With quiet waits on (the default) the pause of such a round
//     no longer keeps the next poll from waiting, and a poll of a pure wait waits the quiet
//     bound (2 s): `while (!leftButtonDown()) pause(1);` then sleeps until the press arrives
//     and sees it at once, instead of waking 100 times a second and seeing it only when a
//     pause ends. Nothing else changes: between two inputs such a loop only repeats a round
//     that shows nothing new. A loop that counted its rounds to time something without
//     drawing would be slowed down; timed sequences here are pauses and drawing, and a poll
//     in a round that changes the picture keeps its old bound. Tests turn quiet waits off to
//     compare a whole run's presented frames with those of the plain polling.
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
    // The bound of a poll in a pure wait; it only limits how long nothing at all happens.
    static constexpr std::int64_t QUIET_WAIT_MICROS = 2'000'000;

    // What the step boundary belongs to.
    enum class Step {
        DRAWING,       // a drawing operation or a text-grid change
        BUTTON_POLL,   // leftButtonDown
        POINTER_X,     // pointerX
        POINTER_Y,     // pointerY
        PAUSE,         // pause
        OTHER,         // everything else that takes in input (arming, loading, …)
    };

    Pacing(Backend& backend, Surface& surface);

    // How long the step may wait for input before it takes input in (0 for all but polls).
    // eventsTaken counts every input event taken in so far.
    std::int64_t waitBefore(Step step, std::uint64_t eventsTaken);
    // After the step has taken its input in.
    void stepDone(Step step, std::uint64_t eventsTaken);
    // Whether this poll (button or pointer x) ends a round of the same operations as the round
    // before it: the program is going round a polling loop, whatever input came meanwhile.
    bool pollRepeatsItsRound(Step step);
    // A pause ran: it was the loop's wait, so the next polls do not wait, unless the round
    // turns out to be a pure wait and quiet waits are on.
    void paused() { buttonRound_.paused = pointerRound_.paused = true; }

    // Quiet waits on (the default) or off (every poll waits as it did before them).
    void setQuietWaits(bool on) { quietWaits_ = on; }
    bool quietWaits() const { return quietWaits_; }

    // A picture drawn as a whole (Screen::WholePicture): drawing steps do not present it
    // until it is done, or until it has taken this long. Its round is never a pure wait: it is
    // drawn from data that may have changed by the next round (the teacher's table, refreshed
    // over and over while the button is held), even when this round showed nothing new.
    static constexpr std::int64_t WHOLE_PICTURE_HOLD_MICROS = 250'000;
    void holdDrawingPresents(bool on);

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
    bool holdingDrawing_ = false;
    std::int64_t holdingSinceMicros_ = 0;

    // The comparison with the screen, kept while the surface does not change.
    std::uint64_t comparedVersion_ = 0;
    bool differs_ = false;
    std::int64_t differsSinceMicros_ = 0;

    // Poll bookkeeping, per kind of poll: the operations since its last poll (as a hash of
    // their kinds) and those of the round before.
    struct Round {
        std::uint64_t operations = 0, previousOperations = 1;  // differ until two rounds are seen
        std::uint64_t eventsAtPoll = 0;
        std::uint64_t presentsAtPoll = 0;
        bool pendingAtPoll = true;
        bool paused = false;
        bool wholePicture = false;  // a whole picture was drawn in the round
    };
    Round& roundOf(Step step);
    static std::uint64_t withOperation(std::uint64_t operations, Step step);
    bool repeatsItsLastRound(const Round& round, Step step, std::uint64_t eventsTaken);
    bool isPureWait(const Round& round, Step step, std::uint64_t eventsTaken);
    Round buttonRound_, pointerRound_;
    bool quietWaits_ = true;
};

} // namespace mojitan
