#pragma once
// Which of the fingers on a touchscreen is the pointer. A mouse or a pen is one pointer; a
// touchscreen reports every contact, a child's resting palm among them, and nothing tells a
// palm from a finger (no size or pressure reaches us). What does tell them apart is where
// they land: the pupil writes where the stroke asked for begins.
//
// The rule, applied to every contact from its landing to its lift:
//   - while the mouse button or the pen is down, or another contact is the pointer, a contact
//     that lands is ignored until it lifts;
//   - with no writing target (every screen but the tracing), the first contact is the pointer:
//     pressed where it lands, moved as it moves, released where it lifts;
//   - while the tracing awaits a stroke, a contact that lands in the writing area within reach
//     of that stroke's start is the pointer at once, and every contact that was waiting is then
//     ignored until it lifts (the hand that rested before the finger or the pen came);
//   - any other contact (elsewhere in the writing area, or outside it) waits. If it lifts
//     before a contact was taken or the mouse or pen went down, and it was a tap (up within
//     TAP_MICROS) or a stroke begun in the writing area (moved DRAG_TRAVEL from its landing),
//     it was a touch of its own and becomes a tap where it landed (judged there, as a mouse
//     press there would be); a hand that lay still for longer was resting and is forgotten. It
//     never draws a stroke;
//   - a contact off the picture (the bars beside a scaled one) is ignored.
// Mouse movements without the button are left out while a contact is the pointer, so that a
// hovering pen does not end its stroke. A lift always ends the contact's press, wherever it is.

#include <cstdint>
#include <optional>
#include <vector>

#include "shared/screen/backend.h"

namespace mojitan {

// Where the tracing writes and what it awaits, in drawing-area pixels.
struct WritingTarget {
    int left = 0, top = 0, right = 0, bottom = 0;  // the writing area, edges included
    float startX = 0, startY = 0;                   // the first point of the stroke asked for
    float reach = 0;                                // |dx| + |dy| below which a landing is on it
};

class WritingContact {
public:
    static constexpr std::int64_t TAP_MICROS = 500'000;
    static constexpr int DRAG_TRAVEL = 20;  // |dx| + |dy|


    void setTarget(std::optional<WritingTarget> target);
    const std::optional<WritingTarget>& target() const { return target_; }

    // One pointer, button or touch event, in arrival order, taken in at nowMicros; what the
    // mouse model is to see of it (pointer movements, presses and releases only) is appended
    // to `out`.
    void take(const BackendEvent& event, std::int64_t nowMicros, std::vector<BackendEvent>& out);

    // A contact is the pointer now.
    bool writing() const;

private:
    enum class Role { POINTER, WAITING, IGNORED };
    struct Contact {
        std::int64_t id = 0;
        Role role = Role::IGNORED;
        int landX = 0, landY = 0;
        bool landedInArea = false;
        std::int64_t landedAt = 0;
        int travel = 0;  // the farthest it has gone from its landing
    };

    Contact* find(std::int64_t id);
    bool inWritingArea(const BackendEvent& event) const;
    bool onTheAskedStart(const BackendEvent& event) const;
    void ignoreAll(Role role);
    void landed(const BackendEvent& event, std::int64_t nowMicros, std::vector<BackendEvent>& out);
    void lifted(const BackendEvent& event, std::int64_t nowMicros, std::vector<BackendEvent>& out);

    std::vector<Contact> contacts_;
    std::optional<WritingTarget> target_;
    bool mouseDown_ = false;
};

} // namespace mojitan
