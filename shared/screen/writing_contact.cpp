/*
 * Turns mixed mouse, pen and touch events into the event stream of a single pointer. Each contact
 * is listed from landing to lift with a role chosen when it lands; later that role can only drop
 * to ignored, and at most one contact is the pointer at a time. Landings are judged against the
 * current target and the mouse button's state, so events must come in arrival order and the target
 * must be set before the landing it is meant for. A waiting contact produces no output until it
 * lifts.
 */
#include "shared/screen/writing_contact.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace mojitan {

namespace {

BackendEvent mouseEvent(BackendEvent::Type type, int x, int y, bool inside, bool leftHeld) {
    BackendEvent event{type};
    event.x = x;
    event.y = y;
    event.inside = inside;
    event.leftHeld = leftHeld;
    return event;
}

} // namespace

// Contacts already down are not judged again: a new target does not turn a waiting contact into
// the pointer, and clearing the target leaves a pointer contact writing until it lifts.
void WritingContact::setTarget(std::optional<WritingTarget> target) {
    // Tracing over: a hand still waiting was never a touch of its own.
    if (!target) ignoreAll(Role::WAITING);
    target_ = target;
}

bool WritingContact::writing() const {
    return std::any_of(contacts_.begin(), contacts_.end(), [](const Contact& c) { return c.role == Role::POINTER; });
}

WritingContact::Contact* WritingContact::find(std::int64_t id) {
    for (Contact& contact : contacts_)
        if (contact.id == id) return &contact;
    return nullptr;
}

void WritingContact::ignoreAll(Role role) {
    for (Contact& contact : contacts_)
        if (contact.role == role) contact.role = Role::IGNORED;
}

// Reads the target unchecked, so callers must first know that there is one.
bool WritingContact::inWritingArea(const BackendEvent& event) const {
    const WritingTarget& t = *target_;
    return event.x >= t.left && event.x <= t.right && event.y >= t.top && event.y <= t.bottom;
}

bool WritingContact::onTheAskedStart(const BackendEvent& event) const {
    const WritingTarget& t = *target_;
    // The distance is the sum of both offsets, and the limit itself is out: with a reach of 30, a
    // landing 10 right and 15 down (25) counts, one 10 right and 20 down (30) does not.
    const float distance = std::fabs(static_cast<float>(event.x) - t.startX) +
                           std::fabs(static_cast<float>(event.y) - t.startY);
    return inWritingArea(event) && distance < t.reach;
}

void WritingContact::take(const BackendEvent& event, std::int64_t nowMicros, std::vector<BackendEvent>& out) {
    switch (event.type) {
    case BackendEvent::Type::LEFT_PRESS:
        // A press off the picture is still passed on, but it takes nothing away from the contacts.
        if (event.inside) {
            // The mouse or the pen takes over; a contact's press becomes the mouse's.
            mouseDown_ = true;
            ignoreAll(Role::POINTER);
            ignoreAll(Role::WAITING);
        }
        out.push_back(event);
        break;
    case BackendEvent::Type::LEFT_RELEASE:
        mouseDown_ = false;
        out.push_back(event);
        break;
    case BackendEvent::Type::POINTER_MOVE:
        // Each move on the picture also corrects the button state, so a release that was never
        // reported does not block touches for good.
        if (event.inside) mouseDown_ = event.leftHeld;
        if (!writing() || event.leftHeld) out.push_back(event);
        break;
    case BackendEvent::Type::TOUCH_DOWN:
        landed(event, nowMicros, out);
        break;
    case BackendEvent::Type::TOUCH_MOVE:
        if (Contact* contact = find(event.contact)) {
            // Moves of other contacts send nothing on; they only update the travel that is looked
            // at on lifting.
            if (contact->role == Role::POINTER)
                out.push_back(mouseEvent(BackendEvent::Type::POINTER_MOVE, event.x, event.y, event.inside, true));
            // Keeps the farthest distance, not the path length or the last position: a contact
            // that goes 25 out and comes back to its landing still has 25.
            contact->travel = std::max(contact->travel, std::abs(event.x - contact->landX) + std::abs(event.y - contact->landY));
        }
        break;
    case BackendEvent::Type::TOUCH_UP:
        lifted(event, nowMicros, out);
        break;
    case BackendEvent::Type::KEY_PRESS:
    case BackendEvent::Type::CLOSE:
        break;
    }
}

void WritingContact::landed(const BackendEvent& event, std::int64_t nowMicros, std::vector<BackendEvent>& out) {
    // A contact id the platform reuses before its lift reached us: the old contact is over.
    contacts_.erase(std::remove_if(contacts_.begin(), contacts_.end(),
                                   [&](const Contact& c) { return c.id == event.contact && c.role != Role::POINTER; }),
                    contacts_.end());
    // Only the pointer can still be found here. A second landing under its id is dropped, so its
    // press is not sent twice.
    if (find(event.contact) != nullptr) return;
    // Whether it landed in the area is stored now, since the target may have changed by the time
    // it lifts.
    Contact contact{event.contact, Role::IGNORED, event.x, event.y, target_ && inWritingArea(event), nowMicros, 0};
    // A contact that fails this test stays ignored for its whole life, even if the mouse button or
    // the pointer contact lifts before it does.
    if (!mouseDown_ && !writing() && event.inside) {
        if (!target_ || onTheAskedStart(event)) {
            contact.role = Role::POINTER;
            ignoreAll(Role::WAITING);
            // The move goes first, with the button up, so the pointer is already at the landing
            // point when the press arrives.
            out.push_back(mouseEvent(BackendEvent::Type::POINTER_MOVE, event.x, event.y, true, false));
            out.push_back(mouseEvent(BackendEvent::Type::LEFT_PRESS, event.x, event.y, true, false));
        } else {
            contact.role = Role::WAITING;
        }
    }
    // Added even when ignored, so that its later moves and its lift are matched to it.
    contacts_.push_back(contact);
}

void WritingContact::lifted(const BackendEvent& event, std::int64_t nowMicros, std::vector<BackendEvent>& out) {
    const Contact* found = find(event.contact);
    if (found == nullptr) return;
    // A copy, because the erase below invalidates the pointer into the list.
    const Contact contact = *found;
    contacts_.erase(std::remove_if(contacts_.begin(), contacts_.end(),
                                   [&](const Contact& c) { return c.id == event.contact; }),
                    contacts_.end());
    if (contact.role == Role::POINTER) {
        // Lifted off the picture: the press still ends (a finger cannot stay down there).
        out.push_back(mouseEvent(BackendEvent::Type::LEFT_RELEASE, event.x, event.y, true, false));
    } else if (contact.role == Role::WAITING && !mouseDown_ &&
               (nowMicros - contact.landedAt < TAP_MICROS || (contact.landedInArea && contact.travel >= DRAG_TRAVEL))) {
        // A touch of its own: a tap where it landed. The other waiting contacts were the same
        // hand.
        ignoreAll(Role::WAITING);
        // The tap uses the landing point, not the lift. With a target set, a contact that lands in
        // the area at (100, 50), travels 25 and lifts after 0.7 s still taps at (100, 50); with a
        // travel of 5, or landed outside the area, it sends nothing.
        out.push_back(mouseEvent(BackendEvent::Type::POINTER_MOVE, contact.landX, contact.landY, true, false));
        out.push_back(mouseEvent(BackendEvent::Type::LEFT_PRESS, contact.landX, contact.landY, true, false));
        out.push_back(mouseEvent(BackendEvent::Type::LEFT_RELEASE, contact.landX, contact.landY, true, false));
    }
}

} // namespace mojitan
