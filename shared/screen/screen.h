#pragma once
// The operations the programs call: window, drawing, text grid, mouse, time. Every
// operation is a step boundary: queued input is taken in (MouseState, the armed
// left-press handler, a close request), a pending handler runs, and the picture is
// presented when it has changed, at most once per display frame.
//
// A program's main looks like
//     Screen screen(makeSdlBackend());
//     screen.openWindow("Mojitan　児童用"_sj);
//     try { ...the program... } catch (const WindowClosed&) { return 0; }
// and a test builds the same Screen on a ScriptedBackend (backends/scripted_backend.h).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <source_location>
#include <string_view>
#include <vector>

#include "shared/screen/backend.h"
#include "shared/screen/image.h"
#include "shared/screen/mouse_state.h"
#include "shared/screen/pacing.h"
#include "shared/screen/surface.h"
#include "shared/screen/text_grid.h"
#include "shared/screen/writing_contact.h"

namespace mojitan {

class Typeface;

// Thrown at the first step boundary after the window was closed; main catches it and ends
// the program with status 0. Deliberately not a std::exception, so that no handler meant
// for failures swallows it.
struct WindowClosed {};

class Screen {
public:
    using Step = std::source_location;

    // Longest pause: 65535 ticks of 10 ms.
    static constexpr long MAX_PAUSE_TICKS = 65535;
    static constexpr std::int64_t PAUSE_TICK_MICROS = 10'000;
    // Presents and poll waits: see Pacing.
    static constexpr std::int64_t FRAME_MICROS = Pacing::FRAME_MICROS;
    static constexpr std::int64_t POLL_WAIT_MICROS = Pacing::POLL_WAIT_MICROS;
    static constexpr std::int64_t IDLE_POLL_WAIT_MICROS = Pacing::IDLE_POLL_WAIT_MICROS;

    explicit Screen(std::unique_ptr<Backend> backend);
    ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // Creates the window and selects the typeface; called once at program start. Throws
    // std::runtime_error when no usable typeface is installed.
    void openWindow(std::string_view cp932Caption, Step step = Step::current());

    // Drawing (positions in drawing-area pixels, colours palette numbers 0–15).
    void clearWindow(Step step = Step::current());
    void drawText(double x, double y, std::string_view cp932Text, int h, int v, int colour,
                  Step step = Step::current());
    void fillBox(double x1, double y1, double x2, double y2, int colour, DrawOp op = DrawOp::COPY,
                 Step step = Step::current());
    void drawBox(double x1, double y1, double x2, double y2, int colour, LineStyle style = LineStyle::SOLID,
                 Step step = Step::current());
    void drawLine(double x1, double y1, double x2, double y2, int colour, LineStyle style = LineStyle::SOLID,
                  Step step = Step::current());
    void drawEllipse(double cx, double cy, double r, double aspect, int colour, Fill fill,
                     DrawOp op = DrawOp::COPY, Step step = Step::current());
    Image loadImage(std::string_view cp932Path, Step step = Step::current());
    void showImage(const Image& image, double x, double y, Step step = Step::current());
    // The pixels of a rectangle of the drawing area (corners included, clipped to it), to be
    // put back later with showImage.
    Image copyArea(int x1, int y1, int x2, int y2, Step step = Step::current());

    // Mouse. Levels as recorded in MouseState at this moment. A press and its release that
    // both come between two looks are still seen, one after the other (ShortClickKeeper). A
    // poll may wait for the next input event (see Pacing).
    bool leftButtonDown(Step step = Step::current());
    int pointerX(Step step = Step::current());
    int pointerY(Step step = Step::current());

    // Waits ticks × 10 ms (0–65535, otherwise failure 5). Input arriving meanwhile stays
    // queued and is taken in at the end, in order.
    void pause(long ticks, Step step = Step::current());
    // Waits until the left button is pressed inside the drawing area or ticks × 10 ms have
    // passed (0–65535, otherwise failure 5), whichever comes first; true for a press. It
    // sleeps until input arrives or the time is up, never polling; a button already held when
    // the wait begins is no press. Input is taken in as it comes, and an armed handler runs
    // at its press as at any step.
    bool waitForLeftPress(long ticks, Step step = Step::current());

    // The left-press handler (see LeftPressHandler). The routine may throw, e.g. to restart
    // a program; the exception leaves the Screen operation at which it ran. Disarming drops
    // every press not served yet, also those that arrived just before it.
    void armLeftPress(std::function<void()> handler, Step step = Step::current());
    void disarmLeftPress(Step step = Step::current());

    // Where the program writes and which stroke start it awaits, or nothing: which contact
    // of a touchscreen is the pointer (WritingContact). Takes in nothing: not a step boundary.
    void setWritingTarget(std::optional<WritingTarget> target) { contacts_.setTarget(target); }

    // Text grid.
    void setTextPosition(int column, int row, Step step = Step::current());
    void setTextColour(int colour, Step step = Step::current());
    void printLine(const std::vector<PrintItem>& items, Step step = Step::current());
    // From the current text position: a line end, "中断しました", a blank, the module name
    // and "[<stepNumber>行]", a line end and "任意のキーを押してください"; then waits until a
    // key is pressed or the window is closed, and returns.
    void haltWithNotice(std::string_view cp932ModuleName, int stepNumber, Step step = Step::current());

    // A screen drawn again as a whole from data (the teacher's table, cleared and filled from
    // the records on every click): while it is being drawn its drawing steps present nothing,
    // so a slow pass shows no half-drawn table and a picture drawn the same again shows nothing
    // new. The first input step after it presents the finished picture; a picture still not
    // finished after Pacing::WHOLE_PICTURE_HOLD_MICROS (a server that answers slowly) shows as
    // far as it is. Not a step boundary.
    class WholePicture {
    public:
        explicit WholePicture(Screen& screen) : pacing_(screen.pacing_) { pacing_.holdDrawingPresents(true); }
        ~WholePicture() { pacing_.holdDrawingPresents(false); }
        WholePicture(const WholePicture&) = delete;
        WholePicture& operator=(const WholePicture&) = delete;

    private:
        Pacing& pacing_;
    };

    // For tests and tools.
    const Surface& surface() const { return surface_; }
    const MouseState& mouseState() const { return mouse_; }
    const TextGrid& textGrid() const { return textGrid_; }
    LeftPressHandler::State leftPressState() const { return handler_.state(); }
    Backend& backend() { return *backend_; }
    // Quiet waits (see Pacing) are on unless a test or benchmark turns them off to compare.
    void setQuietWaits(bool on) { pacing_.setQuietWaits(on); }
    // Short clicks are kept (ShortClickKeeper) unless a test turns it off to compare.
    void setShortClicksKept(bool on) { clicks_.setEnabled(on); }

private:
    enum class Handler { RUN, HOLD };
    void stepBoundary(Pacing::Step kind, Handler handler = Handler::RUN);
    void takeInEvents(std::int64_t waitMicros, Pacing::Step kind = Pacing::Step::OTHER);
    void intake(const BackendEvent& event);
    void apply(const BackendEvent& event);
    void requireOpen() const;

    std::unique_ptr<Backend> backend_;
    Surface surface_;
    Pacing pacing_;
    Typeface* typeface_ = nullptr;
    MouseState mouse_;
    WritingContact contacts_;
    std::vector<BackendEvent> fromContacts_;
    ShortClickKeeper clicks_;
    LeftPressHandler handler_;
    TextGrid textGrid_;
    bool open_ = false;
    bool closed_ = false;
    bool keyPressed_ = false;
    std::uint64_t eventsTaken_ = 0;
    std::uint64_t pressesTaken_ = 0;  // left presses inside the drawing area that reached MouseState
};

} // namespace mojitan
