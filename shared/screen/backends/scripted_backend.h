#pragma once
// A headless backend with a virtual clock, for tests and for tools that run a program flow
// without a display. Nothing here sleeps: pause jumps the clock to its end, every step
// boundary ticks it by a small fixed amount, and a button poll that would wait jumps it to
// the next scripted event (at most by the poll's bound). A whole pupil session therefore
// runs in milliseconds of real time, and identically every time.
//
// Input comes from a Script, a timeline of events in virtual milliseconds since the
// backend was made; each event is delivered once the clock has reached its time:
//
//     Script script;
//     script.at(100).moveTo(150, 450).press()
//           .wait(40).dragTo(300, 450, 200)      // button held, moves every 10 ms
//           .release()
//           .at(900).snapshot(dir / "after-drag.png")
//           .at(1000).key()
//           .at(1200).close();
//     ScriptedScreen run(std::move(script));     // a Screen on a ScriptedBackend
//     run.screen.openWindow("Mojitan　児童用"_sj);
//     EXPECT_THROW(runTheProgram(run.screen), WindowClosed);
//     EXPECT_LT(run.backend.nowMs(), 1300);
//
// Positions are drawing-area pixels; a position outside 0–799 × 0–599 is outside the
// window. Presses and releases happen at the pointer's current position, and movements
// carry the button state, as a real mouse reports them (a pen is such a pointer too).
// Fingers on a touchscreen are contacts of their own, each named by a number from its
// landing to its lift:
//
//     script.at(100).touchDown(1, 600, 400)       // a palm rests
//           .at(300).touchDown(2, 250, 150)       // the finger lands
//           .touchDragTo(2, 250, 400, 200).touchUp(2);

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "shared/screen/backend.h"
#include "shared/screen/screen.h"

namespace mojitan {

class Script {
public:
    struct Entry {
        std::int64_t micros = 0;
        BackendEvent event;
        std::filesystem::path snapshot;  // non-empty: a snapshot instead of an input event
    };

    // Sets the time of the following entries, in virtual ms since the backend was made.
    // Time never runs backwards: an earlier time than the current one is an error.
    Script& at(double ms);
    // Moves the time of the following entries on by ms.
    Script& wait(double ms);

    Script& moveTo(int x, int y);
    Script& press();
    Script& release();
    // Moves in a straight line to (x, y) in steps of 10 ms over durationMs (at least one
    // step), the button as it is; the time moves on by the duration.
    Script& dragTo(int x, int y, double durationMs);
    // Press and release at the current position, held for holdMs; the time moves on by it.
    Script& click(double holdMs = 50);
    // A finger lands, moves, lifts; touchDragTo moves it in steps of 10 ms like dragTo.
    Script& touchDown(int contact, int x, int y);
    Script& touchMove(int contact, int x, int y);
    Script& touchDragTo(int contact, int x, int y, double durationMs);
    Script& touchUp(int contact);
    Script& key();
    Script& close();
    // Writes the surface as it is when the clock reaches this time to a PNG file.
    Script& snapshot(std::filesystem::path file);

    const std::vector<Entry>& entries() const { return entries_; }
    double cursorMs() const { return double(cursor_) / 1000.0; }

private:
    Script& add(BackendEvent::Type type);
    Script& addTouch(BackendEvent::Type type, int contact, int x, int y);
    static bool insideArea(int x, int y);

    std::vector<Entry> entries_;
    std::int64_t cursor_ = 0;
    int x_ = 0, y_ = 0;
    bool held_ = false;
    std::map<int, std::pair<int, int>> contacts_;  // where each finger down is
};

// Thrown when the program is still running long after the script has run out (a test
// that forgot to close the window, or a program that never reaches the scripted state).
class ScriptExhausted : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ScriptedOptions {
    // Virtual time every step boundary costs.
    std::int64_t stepMicros = 100;
    // Virtual time the program may go on after the last scripted entry before
    // ScriptExhausted is thrown.
    std::int64_t graceMicros = 3'600'000'000;  // an hour
    // Keep a PresentedFrame for every present (a hash of the whole picture each time).
    bool recordFrames = false;
};

// One present of a recorded run: when, which picture (a hash of its pixels), and how many
// input events the program had been handed since the present before it.
struct PresentedFrame {
    std::int64_t micros = 0;
    std::uint64_t pictureHash = 0;
    std::uint64_t inputsBefore = 0;
};

class ScriptedBackend : public Backend {
public:
    explicit ScriptedBackend(Script script = {}, ScriptedOptions options = {});

    void openWindow(std::string_view cp932Caption, const Surface& surface) override;
    bool nextEvent(BackendEvent& event, std::int64_t waitMicros) override;
    void present(const Surface& surface) override;
    std::int64_t nowMicros() override { return clock_; }
    bool sleepUntil(std::int64_t deadlineMicros) override;
    void stepTick() override;

    // Virtual time in ms.
    double nowMs() const { return double(clock_) / 1000.0; }
    bool windowOpen() const { return surface_ != nullptr; }
    const std::string& caption() const { return caption_; }  // CP932, as given
    std::uint64_t presentCount() const { return presents_; }
    std::uint64_t presentedVersion() const { return presentedVersion_; }
    // Whether the last present showed exactly the picture the surface holds now.
    bool showsCurrentPicture() const;
    std::uint64_t stepCount() const { return steps_; }
    // Scripted input events not delivered yet.
    std::size_t eventsLeft() const;
    // Every present so far, with ScriptedOptions::recordFrames.
    const std::vector<PresentedFrame>& frames() const { return frames_; }

private:
    void advanceTo(std::int64_t micros);
    void writeSnapshotsUpTo(std::int64_t micros);

    std::vector<Script::Entry> inputs_, snapshots_;
    std::size_t nextInput_ = 0, nextSnapshot_ = 0;
    ScriptedOptions options_;
    std::int64_t clock_ = 0;
    std::int64_t lastEntryMicros_ = 0;
    const Surface* surface_ = nullptr;
    std::string caption_;
    std::uint64_t presents_ = 0, presentedVersion_ = 0, steps_ = 0;
    std::vector<Rgb> presented_;
    std::vector<PresentedFrame> frames_;
    std::uint64_t inputsSincePresent_ = 0;
};

// A Screen on a ScriptedBackend, with the backend at hand for its clock and counters.
class ScriptedScreen {
    std::unique_ptr<ScriptedBackend> owner_;

public:
    explicit ScriptedScreen(Script script = {}, ScriptedOptions options = {})
        : owner_(std::make_unique<ScriptedBackend>(std::move(script), options)), backend(*owner_),
          screen(std::move(owner_)) {}

    ScriptedBackend& backend;
    Screen screen;
};

} // namespace mojitan
