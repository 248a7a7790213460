/*
 * Imitates an input device node in memory: a description gives the axes and keys, injected events
 * change the state, and readers collect them from queues of their own. `inject` drops what the
 * device cannot send or what changes nothing and gathers the rest in one frame; a SYN_REPORT then
 * stamps the frame and copies it to every open reader. `query` answers ioctl commands from the
 * same description and state, so a reader can learn what was set before it opened. Touch data
 * follows two slot numbers, the one staged by the injector and the one last put into a frame.
 */
#include "tests/touch_rig/evdev_node.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace mojitan::touch_rig {

namespace {

constexpr int SCREEN_RANGE = 32767;

// Bytes of a bit set of `count` bits as the kernel hands them out: whole longs.
std::size_t bitBytes(int count) {
    // Rounds up to whole 64-bit words: 768 bits give 12 words, 96 bytes, and 17 bits still take 8
    // bytes.
    const std::size_t longs = (static_cast<std::size_t>(count) + 63) / 64;
    return longs * sizeof(std::uint64_t);
}

void setBit(std::vector<std::uint8_t>& bytes, int bit) {
    // BTN_TOUCH, 330, becomes bit 2 of byte 41. The index is not checked, so the caller sizes the
    // vector for the highest code first.
    bytes[static_cast<std::size_t>(bit) / 8] |= static_cast<std::uint8_t>(1u << (bit % 8));
}

// The range includes ABS_MT_SLOT itself, so callers that treat the slot differently must test for
// it before calling this.
bool isMultitouchCode(int code) { return code >= ABS_MT_SLOT && code <= ABS_MAX; }

// How many codes a bit query of the event type covers.
int codeCount(int type) {
    // The -1 for other types lets `query` refuse them before `bits` sizes a vector from the count.
    switch (type) {
    case 0: return EV_CNT;
    case EV_KEY: return KEY_CNT;
    case EV_REL: return REL_CNT;
    case EV_ABS: return ABS_CNT;
    case EV_MSC: return MSC_CNT;
    case EV_SW: return SW_CNT;
    case EV_LED: return LED_CNT;
    case EV_SND: return SND_CNT;
    case EV_FF: return FF_CNT;
    default: return -1;
    }
}

template <typename T>
std::vector<std::uint8_t> bytesOf(const T& value) {
    // Copies raw memory, so it suits only plain structs and integers.
    std::vector<std::uint8_t> bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

// A text query: the text with its NUL, cut to the caller's buffer; the result is the length.
EvdevNode::Answer textAnswer(const std::string& text, std::size_t outputSize) {
    // With room for 2 bytes, "abc" comes back as "ab" with no NUL and the result 2; with enough
    // room the result is 4, the NUL included.
    EvdevNode::Answer answer;
    answer.bytes.assign(text.begin(), text.end());
    answer.bytes.push_back(0);
    if (answer.bytes.size() > outputSize) answer.bytes.resize(outputSize);
    answer.result = static_cast<int>(answer.bytes.size());
    return answer;
}

// A short buffer is no error: the set is cut and the result tells how many bytes were kept.
EvdevNode::Answer bitsAnswer(std::vector<std::uint8_t> bytes, std::size_t outputSize) {
    if (bytes.size() > outputSize) bytes.resize(outputSize);
    EvdevNode::Answer answer;
    answer.result = static_cast<int>(bytes.size());
    answer.bytes = std::move(bytes);
    return answer;
}

// Errors travel as negative errno values in the result, which keeps them apart from the byte
// counts of successful answers.
EvdevNode::Answer failure(int error) { return EvdevNode::Answer{-error, {}}; }

} // namespace

DeviceDescription touchscreenDescription() {
    DeviceDescription d;
    d.name = "Mojitan Touch Rig Touchscreen";
    d.physicalPath = "touch-rig/input0";
    d.id = input_id{BUS_USB, 0x1209, 0x7401, 1};
    d.properties = {INPUT_PROP_DIRECT};
    d.keys = {BTN_TOUCH};
    // About 290 × 180 mm of glass.
    d.axes[ABS_X] = {0, SCREEN_RANGE, 113};
    // The third number is the resolution in units per millimetre: 32767 / 113 is about 290, 32767
    // / 182 about 180.
    d.axes[ABS_Y] = {0, SCREEN_RANGE, 182};
    // The maximum is the highest slot number, so 9 makes ten slots.
    d.axes[ABS_MT_SLOT] = {0, 9, 0};
    d.axes[ABS_MT_TOUCH_MAJOR] = {0, 255, 0};
    d.axes[ABS_MT_POSITION_X] = {0, SCREEN_RANGE, 113};
    d.axes[ABS_MT_POSITION_Y] = {0, SCREEN_RANGE, 182};
    d.axes[ABS_MT_TRACKING_ID] = {0, 65535, 0};
    return d;
}

// Has no multitouch axes, so the node built from it keeps no slot codes and refuses the slot
// query.
DeviceDescription penDescription() {
    DeviceDescription d;
    d.name = "Mojitan Touch Rig Pen";
    d.physicalPath = "touch-rig/input1";
    d.id = input_id{BUS_USB, 0x1209, 0x7402, 1};
    d.properties = {INPUT_PROP_DIRECT};
    d.keys = {BTN_TOOL_PEN, BTN_TOUCH, BTN_STYLUS, BTN_STYLUS2};
    d.axes[ABS_X] = {0, SCREEN_RANGE, 113};
    d.axes[ABS_Y] = {0, SCREEN_RANGE, 182};
    d.axes[ABS_PRESSURE] = {0, 4095, 0};
    d.axes[ABS_TILT_X] = {-64, 63, 0};
    d.axes[ABS_TILT_Y] = {-64, 63, 0};
    return d;
}

// Splits the axes into three kinds: the slot axis only sets the slot count, other multitouch codes
// get one value per slot, and the rest get a single value that starts at the minimum, which for
// the pen's tilt is -64.
EvdevNode::EvdevNode(DeviceDescription description) : description_(std::move(description)), keysDown_(KEY_CNT, false) {
    for (const auto& [code, range] : description_.axes) {
        if (code == ABS_MT_SLOT)
            slotCount_ = range.maximum + 1;
        else if (isMultitouchCode(code))
            slotCodes_.push_back(code);
        else
            axisValues_[code] = range.minimum;
    }
    // Must follow the loop, because the slot axis may come after other axes and the codes have to
    // be complete.
    slotValues_.resize(static_cast<std::size_t>(slotCount_));
    // Tracking id -1 means no contact in the slot. Starting at 0 would show a finger already down,
    // and a first touch with id 0 would be dropped as unchanged.
    for (auto& slot : slotValues_)
        for (int code : slotCodes_) slot[code] = code == ABS_MT_TRACKING_ID ? -1 : 0;
}

int EvdevNode::openReader() {
    // Numbers count up and are not handed out again after a close. The new reader's queue starts
    // empty; it receives only frames flushed from now on.
    const int reader = nextReader_++;
    readers_[reader];
    return reader;
}

void EvdevNode::closeReader(int reader) { readers_.erase(reader); }

bool EvdevNode::setReaderClock(int reader, int clockId) {
    const auto r = readers_.find(reader);
    // Only these two clocks can be stamped by `flushFrame`. A change affects later frames; events
    // already queued keep their stamps.
    if (r == readers_.end() || (clockId != CLOCK_REALTIME && clockId != CLOCK_MONOTONIC)) return false;
    r->second.clockId = clockId;
    return true;
}

// `inject` relies on this check before it indexes the key and axis state with the event's code.
bool EvdevNode::canSend(int type, int code) const {
    switch (type) {
    case EV_SYN: return code == SYN_REPORT;
    case EV_KEY: return std::find(description_.keys.begin(), description_.keys.end(), code) != description_.keys.end();
    case EV_ABS: return description_.axes.count(code) != 0;
    default: return false;
    }
}

// Returns the readers to wake, which only a SYN_REPORT can produce. Key and axis state changes at
// once, so a query made before the report already sees the new values.
std::vector<int> EvdevNode::inject(input_event event) {
    if (!canSend(event.type, event.code)) return {};
    if (event.type == EV_SYN) return flushFrame(event);
    if (event.type == EV_KEY) {
        // Only presses and releases that change the key; no autorepeat on these devices.
        if (event.value != 0 && event.value != 1) return {};
        const bool down = event.value == 1;
        if (keysDown_[static_cast<std::size_t>(event.code)] == down) return {};
        keysDown_[static_cast<std::size_t>(event.code)] = down;
        passToFrame(event);
        return {};
    }
    // EV_ABS.
    if (event.code == ABS_MT_SLOT) {
        // Staged: sent only before touch data of another slot than the last one sent.
        if (event.value >= 0 && event.value < slotCount_) stagedSlot_ = event.value;
        return {};
    }
    // The staged slot picks the place for touch data; other axes have one value for the whole
    // device.
    int& stored = isMultitouchCode(event.code) ? slotValues_[static_cast<std::size_t>(stagedSlot_)][event.code]
                                                : axisValues_[event.code];
    // Comes before the slot handling, so an unchanged value does not put a lone slot event into
    // the frame.
    if (stored == event.value) return {};
    stored = event.value;
    // Example: with slot 0 last sent, staging slot 1 and setting X to 500 adds slot 1, then X 500;
    // a Y that follows in slot 1 adds only itself. Staging 1 and going back to 0 without data adds
    // nothing.
    if (isMultitouchCode(event.code) && stagedSlot_ != sentSlot_) {
        sentSlot_ = stagedSlot_;
        input_event slot = event;
        slot.code = ABS_MT_SLOT;
        slot.value = sentSlot_;
        passToFrame(slot);
    }
    passToFrame(event);
    return {};
}

void EvdevNode::passToFrame(const input_event& event) { frame_.push_back(event); }

std::vector<int> EvdevNode::flushFrame(const input_event& report) {
    std::vector<int> woken;
    if (frame_.empty()) return woken;  // an empty frame reaches no reader
    frame_.push_back(report);
    // Both clocks are read once per frame, so all its events carry the same time for a given
    // reader.
    timespec realtime{}, monotonic{};
    clock_gettime(CLOCK_REALTIME, &realtime);
    clock_gettime(CLOCK_MONOTONIC, &monotonic);
    for (auto& [id, reader] : readers_) {
        const timespec& stamp = reader.clockId == CLOCK_MONOTONIC ? monotonic : realtime;
        // Taken before the copying, since only a queue going from empty to filled counts as a
        // wake-up.
        const bool wasEmpty = reader.queue.empty();
        for (input_event event : frame_) {
            event.input_event_sec = stamp.tv_sec;
            event.input_event_usec = stamp.tv_nsec / 1000;
            // With a capacity of 8 and 7 events queued, the next event clears the queue, which
            // then holds SYN_DROPPED and that event. The rest of the frame still follows.
            if (reader.queue.size() + 1 >= QUEUE_CAPACITY) {
                // Overrun, as the kernel reports it: what was queued is gone, the reader
                // learns so and asks for the state again.
                reader.queue.clear();
                input_event dropped = event;
                dropped.type = EV_SYN;
                dropped.code = SYN_DROPPED;
                dropped.value = 0;
                reader.queue.push_back(dropped);
            }
            reader.queue.push_back(event);
        }
        if (wasEmpty) woken.push_back(id);
    }
    // The frame is cleared even when no reader is open; what it changed remains available through
    // `query`.
    frame_.clear();
    return woken;
}

bool EvdevNode::hasEvents(int reader) const {
    const auto r = readers_.find(reader);
    return r != readers_.end() && !r->second.queue.empty();
}

// May stop in the middle of a frame; the rest waits for the next call. While anything is left,
// `flushFrame` does not name this reader as woken. An unknown reader gets the same empty result as
// an empty queue.
std::vector<input_event> EvdevNode::take(int reader, std::size_t maximum) {
    std::vector<input_event> events;
    const auto r = readers_.find(reader);
    if (r == readers_.end()) return events;
    auto& queue = r->second.queue;
    while (!queue.empty() && events.size() < maximum) {
        events.push_back(queue.front());
        queue.pop_front();
    }
    return events;
}

std::vector<std::uint8_t> EvdevNode::bits(int type) const {
    // Types the device lacks still get a full-sized set of zeros, for example EV_LED.
    std::vector<std::uint8_t> bytes(bitBytes(codeCount(type)), 0);
    switch (type) {
    case 0:  // the event types (EVIOCGBIT(0) asks for those, not for EV_SYN's codes)
        setBit(bytes, EV_SYN);
        if (!description_.keys.empty()) setBit(bytes, EV_KEY);
        if (!description_.axes.empty()) setBit(bytes, EV_ABS);
        break;
    case EV_KEY:
        for (int key : description_.keys) setBit(bytes, key);
        break;
    case EV_ABS:
        for (const auto& axis : description_.axes) setBit(bytes, axis.first);
        break;
    default: break;
    }
    return bytes;
}

EvdevNode::Answer EvdevNode::query(int reader, unsigned int command, const void* input, std::size_t inputSize,
                                   std::size_t outputSize) {
    // Looked up here but tested only by the commands that use the reader's own state, the clock
    // and the slot values.
    const auto r = readers_.find(reader);
    if (_IOC_TYPE(command) != 'E') return failure(EINVAL);
    const unsigned number = _IOC_NR(command);
    const unsigned direction = _IOC_DIR(command);

    // Queries with fixed sizes.
    switch (command) {
    case EVIOCGVERSION: return Answer{0, bytesOf(static_cast<int>(EV_VERSION))};
    case EVIOCGID: return Answer{0, bytesOf(description_.id)};
    case EVIOCGREP: return failure(ENOSYS);  // no autorepeat
    case EVIOCGEFFECTS: return Answer{0, bytesOf(0)};
    case EVIOCSCLOCKID: {
        int clockId = -1;
        if (inputSize != sizeof clockId || r == readers_.end()) return failure(EINVAL);
        std::memcpy(&clockId, input, sizeof clockId);
        return setReaderClock(reader, clockId) ? Answer{} : failure(EINVAL);
    }
    default: break;
    }

    // These commands carry the caller's buffer size in their code, so they are told apart by
    // number rather than as whole commands.
    if (direction == _IOC_READ) {
        switch (number) {
        case 0x06: return textAnswer(description_.name, outputSize);          // EVIOCGNAME
        case 0x07: return textAnswer(description_.physicalPath, outputSize);  // EVIOCGPHYS
        case 0x08: return failure(ENOENT);                                    // EVIOCGUNIQ: none
        case 0x09: {                                                          // EVIOCGPROP
            std::vector<std::uint8_t> bytes(bitBytes(INPUT_PROP_CNT), 0);
            for (int p : description_.properties) setBit(bytes, p);
            return bitsAnswer(std::move(bytes), outputSize);
        }
        case 0x0a: {  // EVIOCGMTSLOTS
            if (slotCodes_.empty() || r == readers_.end() || outputSize < sizeof(std::int32_t)) return failure(EINVAL);
            Reader& who = r->second;
            // Each reader goes through the slot codes in turn, whatever `input` holds: the
            // touchscreen has four, so the fifth query starts over. The code leads the answer and
            // tells which values follow.
            const int code = slotCodes_[who.nextSlotCode % slotCodes_.size()];
            who.nextSlotCode = (who.nextSlotCode + 1) % slotCodes_.size();
            // One integer is kept for the code: 44 bytes hold it and ten slots, 24 bytes only
            // five. The size test above keeps the subtraction from wrapping.
            const std::size_t count =
                std::min<std::size_t>(static_cast<std::size_t>(slotCount_), outputSize / sizeof(std::int32_t) - 1);
            std::vector<std::int32_t> values{code};
            for (std::size_t s = 0; s < count; ++s) values.push_back(slotValues_[s].at(code));
            Answer answer;
            answer.bytes.resize(values.size() * sizeof(std::int32_t));
            std::memcpy(answer.bytes.data(), values.data(), answer.bytes.size());
            return answer;
        }
        case 0x18: {  // EVIOCGKEY: the keys down now
            std::vector<std::uint8_t> bytes(bitBytes(KEY_CNT), 0);
            for (int k = 0; k < KEY_CNT; ++k)
                if (keysDown_[static_cast<std::size_t>(k)]) setBit(bytes, k);
            return bitsAnswer(std::move(bytes), outputSize);
        }
        case 0x19: return bitsAnswer(std::vector<std::uint8_t>(bitBytes(LED_CNT), 0), outputSize);
        case 0x1a: return bitsAnswer(std::vector<std::uint8_t>(bitBytes(SND_CNT), 0), outputSize);
        case 0x1b: return bitsAnswer(std::vector<std::uint8_t>(bitBytes(SW_CNT), 0), outputSize);
        default: break;
        }
        if (number >= 0x20 && number < 0x20 + EV_CNT) {  // EVIOCGBIT
            // The event type is added to the base number, so 0x21 asks for the keys and 0x23 for
            // the axes.
            const int type = static_cast<int>(number) - 0x20;
            if (codeCount(type) < 0) return failure(EINVAL);
            return bitsAnswer(bits(type), outputSize);
        }
        if (number >= 0x40 && number < 0x40 + ABS_CNT && _IOC_SIZE(command) >= sizeof(input_absinfo)) {  // EVIOCGABS
            const int code = static_cast<int>(number) - 0x40;
            const auto axis = description_.axes.find(code);
            if (axis == description_.axes.end()) return failure(EINVAL);
            input_absinfo info{};
            info.minimum = axis->second.minimum;
            info.maximum = axis->second.maximum;
            info.resolution = axis->second.resolution;
            // Reports the slot last put into a frame, not the staged one, because further touch
            // events without a slot event belong to it.
            if (code == ABS_MT_SLOT)
                info.value = sentSlot_;
            else if (isMultitouchCode(code))
                info.value = slotValues_[static_cast<std::size_t>(sentSlot_)].at(code);
            else
                info.value = axisValues_.at(code);
            return Answer{0, bytesOf(info)};
        }
    }
    if (direction == _IOC_WRITE && number >= 0xc0 && number < 0xc0 + ABS_CNT) {  // EVIOCSABS
        const int code = static_cast<int>(number) - 0xc0;
        const auto axis = description_.axes.find(code);
        // The slot axis cannot be changed, as the per-slot storage was sized from it in the
        // constructor.
        if (axis == description_.axes.end() || inputSize < sizeof(input_absinfo) || code == ABS_MT_SLOT)
            return failure(EINVAL);
        input_absinfo info{};
        std::memcpy(&info, input, sizeof info);
        // Only the range and resolution are replaced; the value in the caller's struct is ignored
        // and the axis keeps its current one.
        axis->second = AxisRange{info.minimum, info.maximum, info.resolution};
        return Answer{};
    }
    // Also reached by read commands whose number matched nothing above.
    return failure(EINVAL);
}

} // namespace mojitan::touch_rig
