#pragma once
// A real X server with a direct multitouch screen and a pen, for the tests of touch and pen
// input: Xorg on the dummy video driver, its two input devices read by Xorg's evdev driver
// from files that touch_devices (this folder) serves on a FUSE mount. Each rig has its own
// folder under the build tree (configuration, log, mount point), its own free display and
// its own device files, so tests may run at once. Nothing needs root.
//
// Positions are screen pixels. A finger or the pen put down at (x, y) reaches X at x + 0.5,
// y + 0.5, so it lands on pixel (x, y) whatever the screen's size. A contact that begins, or
// a pen that comes near, exactly where the last one was sent is moved by one device unit
// (a twenty-fifth of a pixel at most), as a real sensor never reads the same value twice:
// the input core drops an unchanged value, and X then takes that axis from wherever the
// pointer last was, another device's position.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/window/x_session.h"

namespace mojitan::testing {

struct ScreenPoint {
    double x = 0;
    double y = 0;
};

// Writes input_event frames to one of the rig's device files.
class DeviceWriter {
public:
    explicit DeviceWriter(const std::filesystem::path& file);
    ~DeviceWriter();
    DeviceWriter(const DeviceWriter&) = delete;
    DeviceWriter& operator=(const DeviceWriter&) = delete;
    struct Change {
        int type, code, value;
    };
    // The changes, then SYN_REPORT.
    void frame(const std::vector<Change>& changes);

private:
    int fd_ = -1;
};

// The multitouch screen: contacts by slot (0 to 9). Every call is one frame, with the single-
// touch position and BTN_TOUCH of the oldest contact as a real touchscreen sends them.
class TouchScreen {
public:
    static constexpr int FINGER_MAJOR = 18;  // of 255: a fingertip
    static constexpr int PALM_MAJOR = 200;   // the side of a hand

    TouchScreen(const std::filesystem::path& file, int screenWidth, int screenHeight);
    void press(int slot, ScreenPoint at, int major = FINGER_MAJOR);
    void move(int slot, ScreenPoint to);
    void lift(int slot);

private:
    std::vector<DeviceWriter::Change> pointerEmulation() const;
    DeviceWriter writer_;
    std::map<int, std::pair<int, int>> lastInSlot_;  // the position a slot sent last
    int width_, height_;
    int nextTrackingId_ = 1;
    struct Contact {
        int trackingId;
        int x, y;
    };
    std::map<int, Contact> contacts_;
};

// The pen: near the screen (hovering), touching it, lifted, gone.
class Pen {
public:
    Pen(const std::filesystem::path& file, int screenWidth, int screenHeight);
    void hover(ScreenPoint at);
    void touch(int pressure = 2000);
    void move(ScreenPoint to);
    void lift();
    void leave();

private:
    DeviceWriter writer_;
    int width_, height_;
    bool near_ = false;
    int lastX_ = 0, lastY_ = 0;
};

class TouchRig {
public:
    // Throws std::runtime_error when the devices or Xorg do not come up.
    explicit TouchRig(int screenWidth = 1280, int screenHeight = 800);
    ~TouchRig();
    TouchRig(const TouchRig&) = delete;
    TouchRig& operator=(const TouchRig&) = delete;

    const std::string& display() const { return display_; }  // ":N"
    int screenWidth() const { return width_; }
    int screenHeight() const { return height_; }
    TouchScreen& touchscreen() { return *touchscreen_; }
    Pen& pen() { return *pen_; }
    const std::filesystem::path& folder() const { return folder_; }
    // The X input devices' names as `xinput list --name-only` gives them.
    std::vector<std::string> inputDevices();
    // The colours (0xRRGGBB) of a rectangle of the screen, row by row.
    std::vector<unsigned long> screenPixels(int x, int y, int width, int height);
    // A PNG of the whole screen (for a failing case to be looked at). Throws std::runtime_error.
    void writeScreenPng(const std::filesystem::path& file);

private:
    int width_, height_;
    std::filesystem::path folder_;
    std::optional<ChildProcess> devices_;
    std::optional<ChildProcess> xorg_;
    std::string display_;
    std::unique_ptr<TouchScreen> touchscreen_;
    std::unique_ptr<Pen> pen_;
};

} // namespace mojitan::testing
