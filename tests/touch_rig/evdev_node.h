#pragma once
// One input device as the kernel's evdev interface shows it to its readers, without the
// kernel: what the device can send (its event bits, axes, properties, name and id), its
// current state (keys down, axis values, the values of every multitouch slot), the filtering
// the kernel's input core does before anything reaches a reader, and one queue per open
// reader. The FUSE program of this folder serves it as a file; Xorg's evdev driver (with
// libevdev and mtdev) reads that file as it would read /dev/input/eventN.
//
// Events come in as a device driver would send them (`inject`): a frame of changes ended by
// SYN_REPORT. What the input core would drop is dropped here too: events the device cannot
// send, unchanged values, ABS_MT_SLOT unless the touch data that follows is for another slot
// than the last one sent, and frames left empty. A repeated slot event once made Xorg open a
// second touch at (0, 0), so this is not a nicety.

#include <linux/input.h>

#include <cstdint>
#include <ctime>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace mojitan::touch_rig {

struct AxisRange {
    int minimum = 0;
    int maximum = 0;
    int resolution = 0;  // units per millimetre (0: unknown)
};

struct DeviceDescription {
    std::string name;
    std::string physicalPath;
    input_id id{};
    std::vector<int> properties;           // INPUT_PROP_*
    std::vector<int> keys;                 // EV_KEY codes
    std::map<int, AxisRange> axes;         // EV_ABS codes (with ABS_MT_SLOT: 0 … slots − 1)
};

// The two devices of the rig: a direct multitouch screen of ten contacts and a direct pen.
DeviceDescription touchscreenDescription();
DeviceDescription penDescription();

class EvdevNode {
public:
    static constexpr std::size_t QUEUE_CAPACITY = 4096;  // events per reader before SYN_DROPPED

    explicit EvdevNode(DeviceDescription description);

    const DeviceDescription& description() const { return description_; }
    int slotCount() const { return slotCount_; }

    // A reader opens and closes its own queue; it sees only what is injected after it opened.
    int openReader();
    void closeReader(int reader);
    // CLOCK_REALTIME (the default) or CLOCK_MONOTONIC, for the reader's timestamps.
    bool setReaderClock(int reader, int clockId);

    // One event from the device's side; returns the readers whose queue has just become
    // non-empty (their waiting reads and polls can be answered).
    std::vector<int> inject(input_event event);

    bool hasEvents(int reader) const;
    // Up to `maximum` whole events from the front of the reader's queue.
    std::vector<input_event> take(int reader, std::size_t maximum);

    // The answer to an EVIOCG* query: the bytes for the reader and the ioctl's return value
    // (a negative errno when the query fails). `outputSize` is the size the query gives.
    struct Answer {
        int result = 0;
        std::vector<std::uint8_t> bytes;
    };
    Answer query(int reader, unsigned int command, const void* input, std::size_t inputSize, std::size_t outputSize);

private:
    struct Reader {
        std::deque<input_event> queue;
        int clockId = CLOCK_REALTIME;
        // EVIOCGMTSLOTS carries the asked code in the caller's buffer, which a FUSE server is
        // never given (the query is read-only by its number); libevdev asks for the codes in
        // rising order, so the reader's next code is the one after the last answered.
        std::size_t nextSlotCode = 0;
    };
    bool canSend(int type, int code) const;
    void passToFrame(const input_event& event);
    std::vector<int> flushFrame(const input_event& report);
    std::vector<std::uint8_t> bits(int type) const;

    DeviceDescription description_;
    int slotCount_ = 0;
    std::vector<int> slotCodes_;  // the device's multitouch codes but ABS_MT_SLOT, rising
    std::vector<bool> keysDown_;
    std::map<int, int> axisValues_;
    std::vector<std::map<int, int>> slotValues_;
    int stagedSlot_ = 0;
    int sentSlot_ = 0;
    std::vector<input_event> frame_;
    std::map<int, Reader> readers_;
    int nextReader_ = 1;
};

} // namespace mojitan::touch_rig
