// The rig's evdev device without FUSE or X: what reaches a reader of what a driver sends,
// and the answers to the queries libevdev, mtdev and Xorg's evdev driver make.

#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <cstring>
#include <tuple>
#include <vector>

#include "tests/touch_rig/evdev_node.h"

namespace mojitan::touch_rig {
namespace {

using Event = std::tuple<int, int, int>;  // type, code, value

// Value-initialising the event zeroes its timestamp. Type and code are cut to the 16 bits of
// input_event, while the value stays a signed int, so a tracking id of -1 arrives intact.
input_event eventOf(const Event& e) {
    input_event event{};
    event.type = static_cast<std::uint16_t>(std::get<0>(e));
    event.code = static_cast<std::uint16_t>(std::get<1>(e));
    event.value = std::get<2>(e);
    return event;
}

// One call empties the queue, since 10000 is above QUEUE_CAPACITY (4096). The timestamps are left
// out, so tests compare type, code and value only.
std::vector<Event> drain(EvdevNode& node, int reader) {
    std::vector<Event> events;
    for (const input_event& e : node.take(reader, 10000)) events.emplace_back(e.type, e.code, e.value);
    return events;
}

constexpr Event SYN{EV_SYN, SYN_REPORT, 0};

// `sent` is injected one event at a time; `received` is the reader's whole queue afterwards, in
// order, so an extra SYN_REPORT fails a case just as a missing event does.
struct FilterCase {
    const char* name;
    std::vector<Event> sent;
    std::vector<Event> received;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
// contents.
void PrintTo(const FilterCase& c, std::ostream* out) { *out << c.name; }

class EvdevNodeFiltering : public ::testing::TestWithParam<FilterCase> {};

// Each case has a node of its own, because slot, key and axis state carry over from frame to
// frame. The reader opens before the first event, as its queue gets nothing injected earlier.
TEST_P(EvdevNodeFiltering, PassesWhatTheKernelsInputCorePasses) {
    EvdevNode node(touchscreenDescription());
    const int reader = node.openReader();
    for (const Event& e : GetParam().sent) node.inject(eventOf(e));
    EXPECT_EQ(drain(node, reader), GetParam().received);
}

const Event DOWN_0[] = {{EV_ABS, ABS_MT_SLOT, 0}, {EV_ABS, ABS_MT_TRACKING_ID, 7}, {EV_ABS, ABS_MT_POSITION_X, 100},
                        {EV_ABS, ABS_MT_POSITION_Y, 200}, {EV_KEY, BTN_TOUCH, 1}, SYN};

// DOWN_0 ends with SYN, so `more` starts a new frame and must bring its own SYN to reach the
// reader.
std::vector<Event> downThen(std::vector<Event> more) {
    std::vector<Event> all(std::begin(DOWN_0), std::end(DOWN_0));
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

// What the reader sees of DOWN_0: slot 0 is the slot at start, so its event is not sent.
const std::vector<Event> SEEN_DOWN_0 = {{EV_ABS, ABS_MT_TRACKING_ID, 7}, {EV_ABS, ABS_MT_POSITION_X, 100},
                                        {EV_ABS, ABS_MT_POSITION_Y, 200}, {EV_KEY, BTN_TOUCH, 1}, SYN};

std::vector<Event> seenDownThen(std::vector<Event> more) {
    std::vector<Event> all = SEEN_DOWN_0;
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

// This table must stay below DOWN_0 and SEEN_DOWN_0: it is built at start-up by functions that
// read them, and globals of one file are initialised in the order of their definition. In the case
// with slot 3, the first SYN closes a frame with no data, so neither slot nor SYN is sent; then Y
// 200 in slot 0 equals the stored 200, and that frame vanishes too. Slot 10 is refused because the
// slots are 0 … 9, so X 120 lands in slot 0.
const FilterCase FILTER_CASES[] = {
    {"AFirstContactInSlotZero", downThen({}), SEEN_DOWN_0},
    {"TheSameSlotAgainIsNotRepeated",
     downThen({{EV_ABS, ABS_MT_SLOT, 0}, {EV_ABS, ABS_MT_POSITION_X, 110}, SYN}),
     seenDownThen({{EV_ABS, ABS_MT_POSITION_X, 110}, SYN})},
    {"AnotherSlotIsSentBeforeItsData",
     downThen({{EV_ABS, ABS_MT_SLOT, 1}, {EV_ABS, ABS_MT_TRACKING_ID, 8}, {EV_ABS, ABS_MT_POSITION_X, 300}, SYN}),
     seenDownThen({{EV_ABS, ABS_MT_SLOT, 1}, {EV_ABS, ABS_MT_TRACKING_ID, 8}, {EV_ABS, ABS_MT_POSITION_X, 300}, SYN})},
    {"ASlotWithNothingChangedIsNotSentAndItsFrameIsDropped",
     downThen({{EV_ABS, ABS_MT_SLOT, 3}, SYN, {EV_ABS, ABS_MT_SLOT, 0}, {EV_ABS, ABS_MT_POSITION_Y, 200}, SYN}),
     SEEN_DOWN_0},
    {"UnchangedValuesAndKeysAreDropped",
     downThen({{EV_ABS, ABS_MT_POSITION_X, 100}, {EV_KEY, BTN_TOUCH, 1}, {EV_ABS, ABS_MT_POSITION_Y, 201}, SYN}),
     seenDownThen({{EV_ABS, ABS_MT_POSITION_Y, 201}, SYN})},
    {"WhatTheDeviceCannotSendIsDropped",
     downThen({{EV_KEY, BTN_LEFT, 1}, {EV_ABS, ABS_PRESSURE, 9}, {EV_REL, REL_X, 1}, SYN}), SEEN_DOWN_0},
    {"ASlotOutOfRangeLeavesTheSlotAsItWas",
     downThen({{EV_ABS, ABS_MT_SLOT, 10}, {EV_ABS, ABS_MT_POSITION_X, 120}, SYN}),
     seenDownThen({{EV_ABS, ABS_MT_POSITION_X, 120}, SYN})},
    {"ALiftAndTheEmulatedButton",
     downThen({{EV_ABS, ABS_MT_TRACKING_ID, -1}, {EV_KEY, BTN_TOUCH, 0}, SYN}),
     seenDownThen({{EV_ABS, ABS_MT_TRACKING_ID, -1}, {EV_KEY, BTN_TOUCH, 0}, SYN})},
    {"AKeyRepeatIsDropped", downThen({{EV_KEY, BTN_TOUCH, 2}, SYN}), SEEN_DOWN_0},
    {"NothingReachesTheReaderBeforeTheFrameEnds", {{EV_ABS, ABS_MT_TRACKING_ID, 7}}, {}},
};

// GoogleTest takes only letters, digits and underscores in these names, and each must be unique
// within the suite.
std::string filterCaseName(const ::testing::TestParamInfo<FilterCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Frames, EvdevNodeFiltering, ::testing::ValuesIn(FILTER_CASES), filterCaseName);

TEST(EvdevNode, EachReaderHasItsOwnQueueFromTheMomentItOpened) {
    EvdevNode node(penDescription());
    const int early = node.openReader();
    node.inject(eventOf({EV_KEY, BTN_TOOL_PEN, 1}));
    // Only the SYN can wake the reader: until then the key event waits in the unfinished frame and
    // no queue has changed.
    const std::vector<int> woken = node.inject(eventOf(SYN));
    EXPECT_EQ(woken, std::vector<int>{early});
    const int late = node.openReader();
    EXPECT_FALSE(node.hasEvents(late));
    node.inject(eventOf({EV_ABS, ABS_PRESSURE, 900}));
    node.inject(eventOf(SYN));
    EXPECT_EQ(drain(node, early), (std::vector<Event>{{EV_KEY, BTN_TOOL_PEN, 1}, SYN, {EV_ABS, ABS_PRESSURE, 900}, SYN}));
    EXPECT_EQ(drain(node, late), (std::vector<Event>{{EV_ABS, ABS_PRESSURE, 900}, SYN}));
    // Whole events only, as many as asked for.
    node.inject(eventOf({EV_ABS, ABS_PRESSURE, 901}));
    node.inject(eventOf(SYN));
    // The last frame queued two events, the pressure and its SYN. Taking one leaves the SYN
    // behind, hence the reader still has events.
    EXPECT_EQ(node.take(late, 1).size(), 1u);
    EXPECT_TRUE(node.hasEvents(late));
    node.closeReader(late);
    // A closed reader's number is still a valid question; the answer is that it has no events.
    EXPECT_FALSE(node.hasEvents(late));
}

TEST(EvdevNode, AReaderThatFallsBehindLearnsOfTheDroppedEvents) {
    EvdevNode node(penDescription());
    const int reader = node.openReader();
    // ABS_X alternates between 0 and 1 because a repeated value would be filtered out. From the
    // second turn on each frame queues two events, so the loop offers nearly 8192 to a queue of
    // 4096.
    for (std::size_t i = 0; i < EvdevNode::QUEUE_CAPACITY; ++i) {
        node.inject(eventOf({EV_ABS, ABS_X, static_cast<int>(i % 2)}));
        node.inject(eventOf(SYN));
    }
    const std::vector<input_event> events = node.take(reader, EvdevNode::QUEUE_CAPACITY);
    ASSERT_FALSE(events.empty());
    // The request was for a full queue, so a smaller result shows that old events were discarded
    // at the overflow. SYN_DROPPED comes first to tell the reader to query the state again, and
    // the queue still ends on a complete frame.
    EXPECT_LT(events.size(), EvdevNode::QUEUE_CAPACITY);
    EXPECT_EQ(events.front().type, EV_SYN);
    EXPECT_EQ(events.front().code, SYN_DROPPED);
    EXPECT_EQ(events.back().code, SYN_REPORT);
}

template <typename T>
T answerAs(const EvdevNode::Answer& answer) {
    // EXPECT_EQ reports a wrong size but does not stop the test, so the copy is limited to the
    // shorter of the two sizes and the rest of `value` stays zero.
    T value{};
    EXPECT_EQ(answer.bytes.size(), sizeof value);
    std::memcpy(&value, answer.bytes.data(), std::min(sizeof value, answer.bytes.size()));
    return value;
}

// Bit n is bit n % 8 of byte n / 8: BTN_TOUCH (330) is bit 2 of byte 41. A bit beyond the end of
// the answer counts as clear.
bool bitSet(const std::vector<std::uint8_t>& bytes, int bit) {
    return static_cast<std::size_t>(bit / 8) < bytes.size() && (bytes[static_cast<std::size_t>(bit / 8)] >> (bit % 8)) & 1;
}

TEST(EvdevNode, AnswersTheQueriesOfADirectTouchscreen) {
    EvdevNode node(touchscreenDescription());
    const int reader = node.openReader();
    // `ask` passes no input, which suits queries that only read; EVIOCSCLOCKID needs a clock id
    // and calls query() directly below.
    auto ask = [&](unsigned command, std::size_t size) { return node.query(reader, command, nullptr, 0, size); };

    EXPECT_EQ(answerAs<int>(ask(EVIOCGVERSION, sizeof(int))), EV_VERSION);
    const EvdevNode::Answer name = ask(EVIOCGNAME(8), 8);
    EXPECT_EQ(name.result, 8);
    // Cut to the buffer as the kernel cuts it: without its NUL.
    EXPECT_EQ(std::string(name.bytes.begin(), name.bytes.end()), "Mojitan ");
    EXPECT_EQ(ask(EVIOCGNAME(64), 64).bytes.back(), 0);
    EXPECT_EQ(ask(EVIOCGUNIQ(64), 64).result, -ENOENT);
    EXPECT_TRUE(bitSet(ask(EVIOCGPROP(8), 8).bytes, INPUT_PROP_DIRECT));
    // Event type 0 asks for the bitmap of the event types themselves; any other type asks for that
    // type's codes.
    const EvdevNode::Answer types = ask(EVIOCGBIT(0, 8), 8);
    EXPECT_TRUE(bitSet(types.bytes, EV_KEY) && bitSet(types.bytes, EV_ABS) && !bitSet(types.bytes, EV_REL));
    // Eight bytes hold 64 bits, enough for every EV_ABS code: ABS_MT_TRACKING_ID (57) is bit 1 of
    // byte 7.
    const EvdevNode::Answer axes = ask(EVIOCGBIT(EV_ABS, 8), 8);
    EXPECT_EQ(axes.result, 8);
    for (int code : {ABS_X, ABS_Y, ABS_MT_SLOT, ABS_MT_TOUCH_MAJOR, ABS_MT_POSITION_X, ABS_MT_POSITION_Y, ABS_MT_TRACKING_ID})
        EXPECT_TRUE(bitSet(axes.bytes, code)) << code;
    EXPECT_FALSE(bitSet(axes.bytes, ABS_PRESSURE));
    const input_absinfo slots = answerAs<input_absinfo>(ask(EVIOCGABS(ABS_MT_SLOT), sizeof(input_absinfo)));
    EXPECT_EQ(slots.maximum, 9);
    const input_absinfo x = answerAs<input_absinfo>(ask(EVIOCGABS(ABS_MT_POSITION_X), sizeof(input_absinfo)));
    EXPECT_EQ(x.maximum, 32767);
    EXPECT_EQ(ask(EVIOCGABS(ABS_PRESSURE), sizeof(input_absinfo)).result, -EINVAL);
    EXPECT_EQ(ask(EVIOCGREP, 8).result, -ENOSYS);

    // A contact in slot 2: the key state and every slot's values as a reader that lost
    // events asks for them, code after code in rising order.
    for (const Event& e : std::vector<Event>{{EV_ABS, ABS_MT_SLOT, 2}, {EV_ABS, ABS_MT_TRACKING_ID, 5},
                                             {EV_ABS, ABS_MT_POSITION_X, 4000}, {EV_KEY, BTN_TOUCH, 1}, SYN})
        node.inject(eventOf(e));
    // 96 bytes are 768 bits, one for each key code.
    EXPECT_TRUE(bitSet(ask(EVIOCGKEY(96), 96).bytes, BTN_TOUCH));
    EXPECT_EQ(answerAs<input_absinfo>(ask(EVIOCGABS(ABS_MT_SLOT), sizeof(input_absinfo))).value, 2);
    // The layout of an EVIOCGMTSLOTS answer: the code, then one value per slot, here 4 + 10 × 4 =
    // 44 bytes.
    struct {
        std::int32_t code;
        std::int32_t values[10];
    } mt{};
    // Each answer moves the reader on to its next code, so another EVIOCGMTSLOTS query inside this
    // loop would shift all the codes after it.
    for (int expectedCode : {ABS_MT_TOUCH_MAJOR, ABS_MT_POSITION_X, ABS_MT_POSITION_Y, ABS_MT_TRACKING_ID}) {
        const EvdevNode::Answer answer = ask(EVIOCGMTSLOTS(sizeof mt), sizeof mt);
        ASSERT_EQ(answer.bytes.size(), sizeof mt);
        std::memcpy(&mt, answer.bytes.data(), sizeof mt);
        EXPECT_EQ(mt.code, expectedCode);
        if (expectedCode == ABS_MT_TRACKING_ID) {
            EXPECT_EQ(mt.values[2], 5);
            EXPECT_EQ(mt.values[0], -1) << "an empty slot";
        }
        if (expectedCode == ABS_MT_POSITION_X) {
            EXPECT_EQ(mt.values[2], 4000);
        }
    }
    std::memcpy(&mt, ask(EVIOCGMTSLOTS(sizeof mt), sizeof mt).bytes.data(), sizeof mt);
    EXPECT_EQ(mt.code, ABS_MT_TOUCH_MAJOR) << "the next round begins again";

    const int monotonic = CLOCK_MONOTONIC, other = 12345;
    EXPECT_EQ(node.query(reader, EVIOCSCLOCKID, &monotonic, sizeof monotonic, 0).result, 0);
    EXPECT_EQ(node.query(reader, EVIOCSCLOCKID, &other, sizeof other, 0).result, -EINVAL);
}

} // namespace
} // namespace mojitan::touch_rig
