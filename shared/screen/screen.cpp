/*
 * Runs each program call as a step boundary followed by the call's own work. The boundary drains
 * the backend's queue, turns contacts into pointer events, passes those through the click keeper
 * to the mouse record, then presents and runs the armed handler. Pacing decides how long a poll
 * may sleep and when the surface goes to the window; its counts of events and presents must be
 * updated in the order used here. The pause, the wait for a press and the halt notice pass one
 * boundary and then loop on their own, so they count as one operation in a polling round however
 * often they wake.
 */
#include "shared/screen/screen.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "shared/files/cp932.h"
#include "shared/files/failure.h"
#include "shared/screen/typeface.h"

namespace mojitan {

namespace {
// While the failure notice waits for a key nothing else goes on; only a deferred present
// needs an earlier wake-up. With quiet waits it sleeps as long as a pure wait does.
constexpr std::int64_t NOTICE_WAIT_MICROS = 100'000;
} // namespace

namespace {
// Called in the constructor's initialiser list, so a null backend throws before the reference
// handed to Pacing is formed from it.
Backend& checked(const std::unique_ptr<Backend>& backend) {
    if (!backend) throw std::invalid_argument("Screen needs a backend");
    return *backend;
}
} // namespace

// Pacing keeps references to the backend and the surface, so both must be declared before pacing_
// in the class: members are built in declaration order, whatever the order written here.
Screen::Screen(std::unique_ptr<Backend> backend)
    : backend_(std::move(backend)), pacing_(checked(backend_), surface_) {}

Screen::~Screen() = default;

// open_ says only that openWindow succeeded. It stays true once the user closes the window; that
// case is closed_ and WindowClosed.
void Screen::requireOpen() const {
    if (!open_) throw std::logic_error("Screen operation before openWindow");
}

void Screen::openWindow(std::string_view cp932Caption, Step) {
    if (open_) throw std::logic_error("openWindow called twice");
    // The typeface first: a machine without one fails before a window flashes up.
    typeface_ = &Typeface::programTypeface();
    // open_ is set only after this returns, so an exception here leaves every step still refused.
    // Nothing has been presented yet, so the present below is due at once.
    backend_->openWindow(cp932Caption, surface_);
    open_ = true;
    pacing_.presentIfDue(Pacing::Step::OTHER);
}

// ---- step boundaries ------------------------------------------------------------------

void Screen::stepBoundary(Pacing::Step kind, Handler handler) {
    requireOpen();
    backend_->stepTick();
    std::int64_t waitMicros = pacing_.waitBefore(kind, eventsTaken_);
    // A sleeping poll must not delay a changed picture. If the last present was 10,000 µs ago, the
    // next is allowed in 16,666 - 10,000 = 6,666 µs, so a 10,000 µs wait is cut to that and the
    // present below goes out.
    if (waitMicros > 0 && pacing_.presentPending()) waitMicros = std::min(waitMicros, pacing_.untilPresentDue());
    takeInEvents(waitMicros, kind);
    // Marked after the intake, so a press that reached the mouse record at this very step counts
    // as seen, and its release may follow at a later poll.
    if (kind == Pacing::Step::BUTTON_POLL) clicks_.buttonLooked();
    // Comes after the intake, so this poll's own events are in the stored count and only later
    // ones make the next round differ. It also comes before the present, which therefore counts
    // towards the next round.
    pacing_.stepDone(kind, eventsTaken_);
    // Checked before presenting and before the handler, so no routine starts at a step that has
    // found the window closed.
    if (closed_) throw WindowClosed{};
    pacing_.presentIfDue(kind);
    // Last, because the routine may throw or call Screen operations itself; the bookkeeping of
    // this step is complete by then.
    if (handler == Handler::RUN) handler_.runIfPending();
}

void Screen::takeInEvents(std::int64_t waitMicros, Pacing::Step kind) {
    const ShortClickKeeper::Step step{.pointerPoll = kind == Pacing::Step::POINTER_X,
                                      .pollingLoop = pacing_.pollRepeatsItsRound(kind)};
    // Input held back for this very poll is there already: no waiting for more.
    if (clicks_.ready(step)) waitMicros = 0;
    BackendEvent event;
    // Only the first request may sleep. Once something has arrived, the rest of the queue is
    // drained without waiting, so one step takes in a whole burst.
    if (backend_->nextEvent(event, waitMicros)) {
        intake(event);
        while (backend_->nextEvent(event, 0)) intake(event);
    }
    while (const std::optional<BackendEvent> next = clicks_.next(step)) apply(*next);
}

// Keys and the close request count at once; touches become the pointer's events as the rule of
// the writing contact says; a press makes the armed handler pending when it arrives, whenever
// MouseState takes it; pointer and button events go through the keeper of short clicks, in
// order.
void Screen::intake(const BackendEvent& event) {
    switch (event.type) {
    case BackendEvent::Type::KEY_PRESS:
        ++eventsTaken_;
        keyPressed_ = true;
        break;
    case BackendEvent::Type::CLOSE:
        ++eventsTaken_;
        closed_ = true;
        break;
    case BackendEvent::Type::LEFT_PRESS:
    case BackendEvent::Type::POINTER_MOVE:
    case BackendEvent::Type::LEFT_RELEASE:
    case BackendEvent::Type::TOUCH_DOWN:
    case BackendEvent::Type::TOUCH_MOVE:
    case BackendEvent::Type::TOUCH_UP:
        fromContacts_.clear();
        contacts_.take(event, backend_->nowMicros(), fromContacts_);
        for (const BackendEvent& pointerEvent : fromContacts_) {
            if (pointerEvent.type == BackendEvent::Type::LEFT_PRESS && pointerEvent.inside) handler_.notePress();
            clicks_.queue(pointerEvent);
        }
        break;
    }
}

void Screen::apply(const BackendEvent& event) {
    // Pointer and button events count when they reach the mouse record, not on arrival. One held
    // back by the keeper therefore does not yet look like new input to Pacing.
    ++eventsTaken_;
    switch (event.type) {
    case BackendEvent::Type::POINTER_MOVE:
        mouse_.pointerMoved(event.x, event.y, event.inside, event.leftHeld);
        break;
    case BackendEvent::Type::LEFT_PRESS:
        mouse_.leftPressed(event.inside);
        if (event.inside) ++pressesTaken_;
        break;
    case BackendEvent::Type::LEFT_RELEASE:
        mouse_.leftReleased(event.inside);
        break;
    case BackendEvent::Type::TOUCH_DOWN:
    case BackendEvent::Type::TOUCH_MOVE:
    case BackendEvent::Type::TOUCH_UP:
    case BackendEvent::Type::KEY_PRESS:
    case BackendEvent::Type::CLOSE:
        break;
    }
}

// ---- drawing ----------------------------------------------------------------------------

void Screen::clearWindow(Step step) {
    // As in every drawing operation, the boundary comes first: a present made there shows the
    // picture without this change, which goes out at a later step.
    stepBoundary(Pacing::Step::DRAWING);
    surface_.clear(Palette::colour(0, step));
}

void Screen::drawText(double x, double y, std::string_view cp932Text, int h, int v, int colour, Step step) {
    stepBoundary(Pacing::Step::DRAWING);
    surface_.drawText(x, y, cp932Text, h, v, colour, *typeface_, step);
}

void Screen::fillBox(double x1, double y1, double x2, double y2, int colour, DrawOp op, Step step) {
    stepBoundary(Pacing::Step::DRAWING);
    surface_.fillBox(x1, y1, x2, y2, colour, op, step);
}

void Screen::drawBox(double x1, double y1, double x2, double y2, int colour, LineStyle style, Step step) {
    stepBoundary(Pacing::Step::DRAWING);
    surface_.drawBox(x1, y1, x2, y2, colour, style, step);
}

void Screen::drawLine(double x1, double y1, double x2, double y2, int colour, LineStyle style, Step step) {
    stepBoundary(Pacing::Step::DRAWING);
    surface_.drawLine(x1, y1, x2, y2, colour, style, step);
}

void Screen::drawEllipse(double cx, double cy, double r, double aspect, int colour, Fill fill, DrawOp op,
                         Step step) {
    stepBoundary(Pacing::Step::DRAWING);
    surface_.drawEllipse(cx, cy, r, aspect, colour, fill, op, step);
}

Image Screen::loadImage(std::string_view cp932Path, Step step) {
    // Not a drawing step, so a difference need not have lasted a frame: what was drawn before the
    // load can be shown before the file is read.
    stepBoundary(Pacing::Step::OTHER);
    return mojitan::loadImage(cp932Path, step);
}

void Screen::showImage(const Image& image, double x, double y, Step) {
    stepBoundary(Pacing::Step::DRAWING);
    surface_.showImage(image, x, y);
}

Image Screen::copyArea(int x1, int y1, int x2, int y2, Step) {
    stepBoundary(Pacing::Step::OTHER);
    // The image starts at the clipped corner. For x from -5 to 3 it is 4 pixels wide and must be
    // put back at x = 0, not -5. A rectangle wholly outside gives an empty image.
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, DRAWING_WIDTH - 1);
    y2 = std::min(y2, DRAWING_HEIGHT - 1);
    if (x2 < x1 || y2 < y1) return Image{};
    std::vector<Rgb> pixels;
    pixels.reserve(static_cast<std::size_t>(x2 - x1 + 1) * static_cast<std::size_t>(y2 - y1 + 1));
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) pixels.push_back(surface_.pixel(x, y));
    return Image(x2 - x1 + 1, y2 - y1 + 1, std::move(pixels));
}

// ---- mouse and time ---------------------------------------------------------------------

bool Screen::leftButtonDown(Step) {
    stepBoundary(Pacing::Step::BUTTON_POLL);
    return mouse_.leftButtonDown();
}

int Screen::pointerX(Step) {
    stepBoundary(Pacing::Step::POINTER_X);
    return mouse_.x();
}

int Screen::pointerY(Step) {
    // Pacing gives this step no wait, so reading x and then y sleeps at most once, at x.
    stepBoundary(Pacing::Step::POINTER_Y);
    return mouse_.y();
}

void Screen::pause(long ticks, Step step) {
    requireOpen();
    if (ticks < 0 || ticks > MAX_PAUSE_TICKS)
        fail(FailureCode::ARGUMENT_OUT_OF_RANGE, step, "pause of " + std::to_string(ticks) + " ticks");
    stepBoundary(Pacing::Step::PAUSE);
    // The clock starts after the boundary, so time spent in a handler there is not taken off the
    // pause. Zero ticks still pass the boundary and one present check.
    const std::int64_t deadline = backend_->nowMicros() + ticks * PAUSE_TICK_MICROS;
    for (;;) {
        pacing_.presentIfDue(Pacing::Step::OTHER);
        const std::int64_t now = backend_->nowMicros();
        if (now >= deadline) break;
        std::int64_t wake = deadline;
        // Wakes early only if the present falls within the pause. With one tick (10,000 µs) and a
        // present due in 12,666 µs the deadline wins, and the picture goes out at a later step.
        if (pacing_.presentPending()) wake = std::min(wake, now + pacing_.untilPresentDue());
        // Asked to end (a termination signal): the pause stops, the next step ends the program.
        if (!backend_->sleepUntil(wake)) break;
    }
    pacing_.paused();
}

bool Screen::waitForLeftPress(long ticks, Step step) {
    requireOpen();
    if (ticks < 0 || ticks > MAX_PAUSE_TICKS)
        fail(FailureCode::ARGUMENT_OUT_OF_RANGE, step, "wait of " + std::to_string(ticks) + " ticks");
    // A press already queued when the wait begins was made during it, as far as anyone can tell.
    const std::uint64_t pressesBefore = pressesTaken_;
    stepBoundary(Pacing::Step::OTHER);
    const std::int64_t deadline = backend_->nowMicros() + ticks * PAUSE_TICK_MICROS;
    for (;;) {
        // Compares a count, not the level, so a button already held does not end the wait and a
        // press with its release behind it still does. Testing it before the deadline lets a wait
        // of zero ticks report a press that was already queued.
        if (pressesTaken_ != pressesBefore) {
            // Reporting the press is a look at the button; without this the keeper would go on
            // treating it as unseen.
            clicks_.buttonLooked();
            return true;
        }
        const std::int64_t now = backend_->nowMicros();
        if (now >= deadline) return false;
        std::int64_t wait = deadline - now;
        if (pacing_.presentPending()) wait = std::max<std::int64_t>(1, std::min(wait, pacing_.untilPresentDue()));
        takeInEvents(wait);
        if (closed_) throw WindowClosed{};
        pacing_.presentIfDue(Pacing::Step::OTHER);
        // Runs before the loop returns, so an armed routine has served the press by the time the
        // caller gets true.
        handler_.runIfPending();
    }
}

void Screen::armLeftPress(std::function<void()> handler, Step) {
    // The handler is armed after the boundary, so presses taken in here belong to whatever was
    // armed before, or are ignored if nothing was.
    stepBoundary(Pacing::Step::OTHER);
    handler_.arm(std::move(handler));
}

void Screen::disarmLeftPress(Step) {
    // Presses that have arrived are taken in and dropped with the handler, unserved.
    stepBoundary(Pacing::Step::OTHER, Handler::HOLD);
    handler_.disarm();
}

// ---- text grid --------------------------------------------------------------------------

void Screen::setTextPosition(int column, int row, Step) {
    stepBoundary(Pacing::Step::DRAWING);
    textGrid_.setPosition(column, row);
}

void Screen::setTextColour(int colour, Step step) {
    stepBoundary(Pacing::Step::DRAWING);
    textGrid_.setColour(colour, step);
}

void Screen::printLine(const std::vector<PrintItem>& items, Step step) {
    stepBoundary(Pacing::Step::DRAWING);
    textGrid_.printLine(surface_, *typeface_, items, step);
}

void Screen::haltWithNotice(std::string_view cp932ModuleName, int stepNumber, Step step) {
    static const std::string HALTED = "中断しました"_sj;
    static const std::string STEP_UNIT = "行"_sj;
    static const std::string PRESS_ANY_KEY = "任意のキーを押してください"_sj;

    stepBoundary(Pacing::Step::DRAWING);
    textGrid_.lineEnd();
    std::string notice = HALTED;
    notice += ' ';
    notice += cp932ModuleName;
    notice += '[';
    notice += std::to_string(stepNumber);
    notice += STEP_UNIT;
    notice += ']';
    textGrid_.print(surface_, *typeface_, notice, step);
    textGrid_.lineEnd();
    textGrid_.print(surface_, *typeface_, PRESS_ANY_KEY, step);

    // Only a key pressed once the notice is up counts.
    keyPressed_ = false;
    const std::int64_t idleWait = pacing_.quietWaits() ? Pacing::QUIET_WAIT_MICROS : NOTICE_WAIT_MICROS;
    // No boundary is passed here, so a close request ends the wait without WindowClosed, which the
    // next step throws instead. A press arriving meanwhile may become pending, but its routine
    // does not run in this loop.
    while (!keyPressed_ && !closed_) {
        pacing_.presentIfDue(Pacing::Step::OTHER);
        takeInEvents(pacing_.presentPending() ? pacing_.untilPresentDue() : idleWait);
    }
    pacing_.presentIfDue(Pacing::Step::OTHER);
}

} // namespace mojitan
