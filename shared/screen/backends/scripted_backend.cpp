/*
 * Builds a timeline of input events and snapshots, then replays it against a clock that moves only
 * when the program waits, sleeps or steps. Script stamps each entry with its running time;
 * ScriptedBackend splits the entries into two queues and walks each with an index. Every clock
 * movement goes through advanceTo, which writes the snapshots that have come due and stops a
 * program that runs on too long. Input is handed over by nextEvent alone, one event per call.
 */
#include "shared/screen/backends/scripted_backend.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>

#include "shared/screen/surface.h"

namespace mojitan {

namespace {
std::int64_t toMicros(double ms) { return std::llround(ms * 1000.0); }
} // namespace

// ---- Script ---------------------------------------------------------------------------

bool Script::insideArea(int x, int y) {
    return x >= 0 && x < DRAWING_WIDTH && y >= 0 && y < DRAWING_HEIGHT;
}

// Compared after rounding to whole microseconds; the time already reached is accepted, so several
// entries can share one moment.
Script& Script::at(double ms) {
    const std::int64_t micros = toMicros(ms);
    if (micros < cursor_)
        throw std::invalid_argument("Script::at(" + std::to_string(ms) + ") lies before the time already reached (" +
                                    std::to_string(cursorMs()) + " ms)");
    cursor_ = micros;
    return *this;
}

Script& Script::wait(double ms) {
    if (ms < 0) throw std::invalid_argument("Script::wait with a negative time");
    cursor_ += toMicros(ms);
    return *this;
}

// Records the pointer as it stands, so callers update x_, y_ and held_ first. As cursor_ never
// goes back, entries_ stays in time order, which the backend's queues rely on.
Script& Script::add(BackendEvent::Type type) {
    Entry entry;
    entry.micros = cursor_;
    entry.event.type = type;
    entry.event.x = x_;
    entry.event.y = y_;
    entry.event.inside = insideArea(x_, y_);
    entry.event.leftHeld = held_;
    entries_.push_back(std::move(entry));
    return *this;
}

Script& Script::moveTo(int x, int y) {
    x_ = x;
    y_ = y;
    return add(BackendEvent::Type::POINTER_MOVE);
}

Script& Script::press() {
    held_ = true;
    return add(BackendEvent::Type::LEFT_PRESS);
}

Script& Script::release() {
    held_ = false;
    return add(BackendEvent::Type::LEFT_RELEASE);
}

Script& Script::dragTo(int x, int y, double durationMs) {
    if (durationMs < 0) throw std::invalid_argument("Script::dragTo with a negative duration");
    // 25 ms gives lround(2.5) = 3 steps, at about 8.333, 16.667 and 25 ms; 0 ms gives a single
    // immediate move.
    const int steps = std::max(1, static_cast<int>(std::lround(durationMs / 10.0)));
    const std::int64_t start = cursor_;
    // Kept because moveTo overwrites x_ and y_. Each step is worked out from the start, so
    // rounding does not add up and the last one lands exactly on the target and the full duration.
    const int x0 = x_, y0 = y_;
    for (int i = 1; i <= steps; ++i) {
        cursor_ = start + toMicros(durationMs * i / steps);
        moveTo(x0 + static_cast<int>(std::lround(double(x - x0) * i / steps)),
               y0 + static_cast<int>(std::lround(double(y - y0) * i / steps)));
    }
    return *this;
}

Script& Script::click(double holdMs) {
    press();
    wait(holdMs);
    return release();
}

// Leaves x_, y_ and held_ alone: fingers neither move the mouse pointer nor press its button.
Script& Script::addTouch(BackendEvent::Type type, int contact, int x, int y) {
    Entry entry;
    entry.micros = cursor_;
    entry.event.type = type;
    entry.event.contact = contact;
    entry.event.x = x;
    entry.event.y = y;
    entry.event.inside = insideArea(x, y);
    entries_.push_back(std::move(entry));
    return *this;
}

Script& Script::touchDown(int contact, int x, int y) {
    if (contacts_.contains(contact)) throw std::invalid_argument("Script::touchDown: contact already down");
    contacts_[contact] = {x, y};
    return addTouch(BackendEvent::Type::TOUCH_DOWN, contact, x, y);
}

Script& Script::touchMove(int contact, int x, int y) {
    if (!contacts_.contains(contact)) throw std::invalid_argument("Script::touchMove: contact not down");
    contacts_[contact] = {x, y};
    return addTouch(BackendEvent::Type::TOUCH_MOVE, contact, x, y);
}

Script& Script::touchDragTo(int contact, int x, int y, double durationMs) {
    // Checked before the lookup below, since operator[] would add a missing contact at (0, 0).
    if (!contacts_.contains(contact)) throw std::invalid_argument("Script::touchDragTo: contact not down");
    if (durationMs < 0) throw std::invalid_argument("Script::touchDragTo with a negative duration");
    const int steps = std::max(1, static_cast<int>(std::lround(durationMs / 10.0)));
    const std::int64_t start = cursor_;
    const auto [x0, y0] = contacts_[contact];
    for (int i = 1; i <= steps; ++i) {
        cursor_ = start + toMicros(durationMs * i / steps);
        touchMove(contact, x0 + static_cast<int>(std::lround(double(x - x0) * i / steps)),
                  y0 + static_cast<int>(std::lround(double(y - y0) * i / steps)));
    }
    return *this;
}

Script& Script::touchUp(int contact) {
    const auto found = contacts_.find(contact);
    if (found == contacts_.end()) throw std::invalid_argument("Script::touchUp: contact not down");
    // Copied before the erase, which ends the life of the map entry. The lift is reported where
    // the finger last was, and its number may then be used again.
    const auto [x, y] = found->second;
    contacts_.erase(found);
    return addTouch(BackendEvent::Type::TOUCH_UP, contact, x, y);
}

Script& Script::key() { return add(BackendEvent::Type::KEY_PRESS); }

Script& Script::close() { return add(BackendEvent::Type::CLOSE); }

Script& Script::snapshot(std::filesystem::path file) {
    Entry entry;
    entry.micros = cursor_;
    entry.snapshot = std::move(file);
    entries_.push_back(std::move(entry));
    return *this;
}

// ---- ScriptedBackend ------------------------------------------------------------------

ScriptedBackend::ScriptedBackend(Script script, ScriptedOptions options) : options_(options) {
    // Both queues keep the script's order. Snapshots count towards the last entry's time too, so a
    // late one extends the time the program may run.
    for (const Script::Entry& entry : script.entries()) {
        (entry.snapshot.empty() ? inputs_ : snapshots_).push_back(entry);
        lastEntryMicros_ = std::max(lastEntryMicros_, entry.micros);
    }
}

void ScriptedBackend::openWindow(std::string_view cp932Caption, const Surface& surface) {
    caption_ = std::string(cp932Caption);
    // Only the address is kept: the surface must outlive its use here, and snapshots show whatever
    // it holds when they are written.
    surface_ = &surface;
}

std::size_t ScriptedBackend::eventsLeft() const { return inputs_.size() - nextInput_; }

// With the clock at 0, the next input at 100 ms and a wait of 30 ms, the clock goes to 30 ms and
// the result is false. A wait of 0 leaves the clock alone, and an overdue input is delivered
// without moving it. On false, event is left untouched.
bool ScriptedBackend::nextEvent(BackendEvent& event, std::int64_t waitMicros) {
    if (nextInput_ < inputs_.size() && inputs_[nextInput_].micros > clock_ && waitMicros > 0)
        advanceTo(std::min(clock_ + waitMicros, inputs_[nextInput_].micros));
    else if (nextInput_ >= inputs_.size() && waitMicros > 0)
        advanceTo(clock_ + waitMicros);
    if (nextInput_ < inputs_.size() && inputs_[nextInput_].micros <= clock_) {
        event = inputs_[nextInput_++].event;
        ++inputsSincePresent_;
        return true;
    }
    return false;
}

void ScriptedBackend::present(const Surface& surface) {
    ++presents_;
    presentedVersion_ = surface.version();
    presented_.assign(surface.pixels(), surface.pixels() + static_cast<std::size_t>(DRAWING_WIDTH) * DRAWING_HEIGHT);
    if (options_.recordFrames) {
        // Hashes the raw bytes without copying them. std::hash promises equal results only within
        // one execution, so these values are not for storing as expected results.
        const std::string_view bytes(reinterpret_cast<const char*>(presented_.data()), presented_.size() * sizeof(Rgb));
        frames_.push_back({clock_, std::hash<std::string_view>{}(bytes), inputsSincePresent_});
    }
    inputsSincePresent_ = 0;
}

// Compares pixels rather than versions, so a change drawn and then undone still counts as shown.
// False before the window opens or anything is presented.
bool ScriptedBackend::showsCurrentPicture() const {
    return surface_ != nullptr && !presented_.empty() &&
           std::equal(presented_.begin(), presented_.end(), surface_->pixels());
}

// A deadline already past leaves the clock as it is. Inputs passed on the way stay queued for
// nextEvent.
bool ScriptedBackend::sleepUntil(std::int64_t deadlineMicros) {
    advanceTo(deadlineMicros);
    return true;
}

// Makes even a loop that never waits use up virtual time, so it reaches the limit in advanceTo as
// long as stepMicros is positive.
void ScriptedBackend::stepTick() {
    ++steps_;
    advanceTo(clock_ + options_.stepMicros);
}

void ScriptedBackend::advanceTo(std::int64_t micros) {
    if (micros <= clock_) return;
    clock_ = micros;
    // Comes before the limit check, so due snapshots are written even when this advance throws.
    // When nextEvent jumps to an input, a snapshot of the same time shows the picture before the
    // program handles that input.
    writeSnapshotsUpTo(clock_);
    if (clock_ > lastEntryMicros_ + options_.graceMicros)
        throw ScriptExhausted("the program still runs at " + std::to_string(nowMs()) +
                              " virtual ms, long after the script ended; " + std::to_string(eventsLeft()) +
                              " scripted events left");
}

void ScriptedBackend::writeSnapshotsUpTo(std::int64_t micros) {
    while (nextSnapshot_ < snapshots_.size() && snapshots_[nextSnapshot_].micros <= micros) {
        // The index moves on first, so a snapshot due before the window opens is dropped, not
        // postponed. Several passed in one jump all show the same picture, as the program draws
        // nothing in between.
        const std::filesystem::path& file = snapshots_[nextSnapshot_++].snapshot;
        if (surface_ == nullptr) continue;  // nothing to show before the window is open
        if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
        surface_->writePng(file);
    }
}

} // namespace mojitan
