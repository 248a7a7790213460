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
// needs an earlier wake-up.
constexpr std::int64_t NOTICE_WAIT_MICROS = 100'000;
} // namespace

Screen::Screen(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {
    if (!backend_) throw std::invalid_argument("Screen needs a backend");
}

Screen::~Screen() = default;

void Screen::requireOpen() const {
    if (!open_) throw std::logic_error("Screen operation before openWindow");
}

void Screen::openWindow(std::string_view cp932Caption, Step) {
    if (open_) throw std::logic_error("openWindow called twice");
    // The typeface first: a machine without one fails before a window flashes up.
    typeface_ = &Typeface::programTypeface();
    backend_->openWindow(cp932Caption, surface_);
    open_ = true;
    presentIfDue();
}

// ---- step boundaries ------------------------------------------------------------------

void Screen::stepBoundary(std::int64_t maxWaitMicros, Handler handler) {
    requireOpen();
    backend_->stepTick();
    std::int64_t waitMicros = maxWaitMicros;
    if (waitMicros > 0 && presentPending()) waitMicros = std::min(waitMicros, untilPresentDue());
    takeInEvents(waitMicros);
    if (closed_) throw WindowClosed{};
    presentIfDue();
    if (handler == Handler::RUN) handler_.runIfPending();
}

void Screen::takeInEvents(std::int64_t waitMicros) {
    BackendEvent event;
    if (!backend_->nextEvent(event, waitMicros)) return;
    apply(event);
    while (backend_->nextEvent(event, 0)) apply(event);
}

void Screen::apply(const BackendEvent& event) {
    ++eventsTaken_;
    switch (event.type) {
    case BackendEvent::Type::POINTER_MOVE:
        mouse_.pointerMoved(event.x, event.y, event.inside, event.leftHeld);
        break;
    case BackendEvent::Type::LEFT_PRESS:
        mouse_.leftPressed(event.inside);
        if (event.inside) handler_.notePress();
        break;
    case BackendEvent::Type::LEFT_RELEASE:
        mouse_.leftReleased(event.inside);
        break;
    case BackendEvent::Type::KEY_PRESS:
        keyPressed_ = true;
        break;
    case BackendEvent::Type::CLOSE:
        closed_ = true;
        break;
    }
}

bool Screen::presentPending() const {
    return !presentedOnce_ || surface_.version() != presentedVersion_;
}

std::int64_t Screen::untilPresentDue() {
    if (!presentedOnce_) return 0;
    return std::max<std::int64_t>(0, lastPresentMicros_ + FRAME_MICROS - backend_->nowMicros());
}

void Screen::presentIfDue() {
    if (!presentPending()) return;
    const std::int64_t now = backend_->nowMicros();
    if (presentedOnce_ && now - lastPresentMicros_ < FRAME_MICROS) return;
    backend_->present(surface_);
    presentedVersion_ = surface_.version();
    lastPresentMicros_ = now;
    presentedOnce_ = true;
}

// ---- drawing ----------------------------------------------------------------------------

void Screen::clearWindow(Step step) {
    stepBoundary();
    surface_.clear(Palette::colour(0, step));
}

void Screen::drawText(double x, double y, std::string_view cp932Text, int h, int v, int colour, Step step) {
    stepBoundary();
    surface_.drawText(x, y, cp932Text, h, v, colour, *typeface_, step);
}

void Screen::fillBox(double x1, double y1, double x2, double y2, int colour, Step step) {
    stepBoundary();
    surface_.fillBox(x1, y1, x2, y2, colour, step);
}

void Screen::drawBox(double x1, double y1, double x2, double y2, int colour, bool dashDot, Step step) {
    stepBoundary();
    surface_.drawBox(x1, y1, x2, y2, colour, dashDot, step);
}

void Screen::drawLine(double x1, double y1, double x2, double y2, int colour, bool dashDot, Step step) {
    stepBoundary();
    surface_.drawLine(x1, y1, x2, y2, colour, dashDot, step);
}

void Screen::drawEllipse(double cx, double cy, double r, double aspect, int colour, bool filled, bool xorMode,
                         Step step) {
    stepBoundary();
    surface_.drawEllipse(cx, cy, r, aspect, colour, filled, xorMode, step);
}

Image Screen::loadImage(std::string_view cp932Path, Step step) {
    stepBoundary();
    return mojitan::loadImage(cp932Path, step);
}

void Screen::showImage(const Image& image, double x, double y, Step) {
    stepBoundary();
    surface_.showImage(image, x, y);
}

// ---- mouse and time ---------------------------------------------------------------------

bool Screen::leftButtonDown(Step) {
    // A loop that polls the button without pausing may wait here for input (see
    // POLL_WAIT_MICROS); a loop that paused since its last look has had its wait already.
    // Input taken in since the last look (by another operation's boundary) has not been
    // seen yet: waiting now could let a release pass over a press unseen.
    std::int64_t wait = 0;
    if (!pausedSincePoll_ && eventsTaken_ == eventsAtLastLook_) {
        const bool nothingDrawn = lookedBefore_ && surface_.version() == versionAtLastLook_;
        wait = nothingDrawn ? IDLE_POLL_WAIT_MICROS : POLL_WAIT_MICROS;
    }
    stepBoundary(wait);
    pausedSincePoll_ = false;
    lookedBefore_ = true;
    versionAtLastLook_ = surface_.version();
    eventsAtLastLook_ = eventsTaken_;
    return mouse_.leftButtonDown();
}

int Screen::pointerX(Step) {
    stepBoundary();
    return mouse_.x();
}

int Screen::pointerY(Step) {
    stepBoundary();
    return mouse_.y();
}

void Screen::pause(long ticks, Step step) {
    requireOpen();
    if (ticks < 0 || ticks > MAX_PAUSE_TICKS)
        fail(FailureCode::ARGUMENT_OUT_OF_RANGE, step, "pause of " + std::to_string(ticks) + " ticks");
    stepBoundary();
    const std::int64_t deadline = backend_->nowMicros() + ticks * PAUSE_TICK_MICROS;
    for (;;) {
        presentIfDue();
        const std::int64_t now = backend_->nowMicros();
        if (now >= deadline) break;
        std::int64_t wake = deadline;
        if (presentPending()) wake = std::min(wake, now + untilPresentDue());
        backend_->sleepUntil(wake);
    }
    pausedSincePoll_ = true;
}

void Screen::armLeftPress(std::function<void()> handler, Step) {
    stepBoundary();
    handler_.arm(std::move(handler));
}

void Screen::disarmLeftPress(Step) {
    // Presses that have arrived are taken in and dropped with the handler, unserved.
    stepBoundary(0, Handler::HOLD);
    handler_.disarm();
}

// ---- text grid --------------------------------------------------------------------------

void Screen::setTextPosition(int column, int row, Step) {
    stepBoundary();
    textGrid_.setPosition(column, row);
}

void Screen::setTextColour(int colour, Step step) {
    stepBoundary();
    textGrid_.setColour(colour, step);
}

void Screen::printLine(const std::vector<PrintItem>& items, Step step) {
    stepBoundary();
    textGrid_.printLine(surface_, *typeface_, items, step);
}

void Screen::haltWithNotice(std::string_view cp932ModuleName, int stepNumber, Step step) {
    static const std::string HALTED = "中断しました"_sj;
    static const std::string STEP_UNIT = "行"_sj;
    static const std::string PRESS_ANY_KEY = "任意のキーを押してください"_sj;

    stepBoundary();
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
    while (!keyPressed_ && !closed_) {
        presentIfDue();
        takeInEvents(presentPending() ? untilPresentDue() : NOTICE_WAIT_MICROS);
    }
    presentIfDue();
}

} // namespace mojitan
