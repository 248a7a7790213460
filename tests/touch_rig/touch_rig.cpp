/*
 * Runs a private Xorg server on simulated touch and pen devices, and reads its screen back. The
 * rig first starts the process that serves the device files, waits until they are mounted, starts
 * Xorg on a configuration that names them, and only then opens them for writing. A gesture is
 * turned from screen pixels into device values and written as one frame, which the serving process
 * filters and hands to Xorg. Since that filter drops unchanged values, the touchscreen and the pen
 * remember the last position they sent. Teardown goes the other way: writers, Xorg, then the
 * device files.
 */
#include "tests/touch_rig/touch_rig.h"

#include <X11/Xutil.h>
#include <fcntl.h>
#include <png.h>
#include <linux/input.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace mojitan::testing {

namespace {

constexpr int DEVICE_RANGE = 32768;  // device values 0 … 32767 span the screen

// The device value that lands on the middle of screen pixel `pixel`.
int deviceValue(double pixel, int screenSize) {
    // The half pixel aims at the middle, so rounding down stays inside the pixel. On a screen 1280
    // wide a pixel is 25.6 units: pixel 100 gives 100.5 × 25.6 = 2572.8, so 2572, which maps back
    // to 100.47.
    const long value = std::lround(std::floor((pixel + 0.5) * DEVICE_RANGE / screenSize));
    // Points off the screen are pulled to its edge: pixel 1280 of 1280 would give 32780 and
    // becomes 32767.
    return static_cast<int>(std::clamp(value, 0L, static_cast<long>(DEVICE_RANGE - 1)));
}

// The CVT modes of the screens the tests take (`cvt W H 60`); the dummy driver checks a mode
// against the monitor's ranges and refuses a made-up one with reduced blanking.
std::string modeline(int width, int height) {
    // The fields are the pixel clock in MHz, then four horizontal and four vertical timings. 83.50
    // MHz over 1680 × 831 gives about 59.8 Hz and 49.7 kHz, inside the monitor's ranges in
    // xorgConfiguration().
    if (width == 1280 && height == 800)
        return "    Modeline \"rig\" 83.50 1280 1352 1480 1680 800 803 809 831 -hsync +vsync\n";
    if (width == 1920 && height == 1200)
        return "    Modeline \"rig\" 193.25 1920 2056 2256 2592 1200 1203 1209 1245 -hsync +vsync\n";
    // Any other size throws from the rig's constructor, after touch_devices has started but before
    // Xorg is launched.
    throw std::invalid_argument("the touch rig has no mode for " + std::to_string(width) + "x" + std::to_string(height));
}

// Only the files of this folder: no hotplugged devices, the touchscreen as the core pointer
// (named once: both device files have device number 0, and without it Xorg took the
// touchscreen twice).
std::string xorgConfiguration(const std::filesystem::path& devices, int width, int height) {
    // The sections find each other by identifier, and "rig" must match the name in modeline().
    // Virtual equals the mode's size, so the root window is exactly the area that deviceValue()
    // scales to and writeScreenPng() reads.
    return "Section \"ServerFlags\"\n"
           "    Option \"AutoAddDevices\" \"false\"\n"
           "    Option \"AutoAddGPU\" \"false\"\n"
           "    Option \"DontVTSwitch\" \"true\"\n"
           "EndSection\n"
           "Section \"Device\"\n"
           "    Identifier \"dummy\"\n"
           "    Driver \"dummy\"\n"
           "    VideoRam 256000\n"
           "EndSection\n"
           "Section \"Monitor\"\n"
           "    Identifier \"monitor\"\n"
           "    HorizSync 5.0 - 1000.0\n"
           "    VertRefresh 5.0 - 200.0\n" +
           modeline(width, height) +
           "EndSection\n"
           "Section \"Screen\"\n"
           "    Identifier \"screen\"\n"
           "    Device \"dummy\"\n"
           "    Monitor \"monitor\"\n"
           "    DefaultDepth 24\n"
           "    SubSection \"Display\"\n"
           "        Depth 24\n"
           "        Modes \"rig\"\n"
           "        Virtual " + std::to_string(width) + " " + std::to_string(height) + "\n"
           "    EndSubSection\n"
           "EndSection\n"
           "Section \"InputDevice\"\n"
           "    Identifier \"touchscreen\"\n"
           "    Driver \"evdev\"\n"
           "    Option \"Device\" \"" + (devices / "touchscreen").string() + "\"\n"
           "EndSection\n"
           "Section \"InputDevice\"\n"
           "    Identifier \"pen\"\n"
           "    Driver \"evdev\"\n"
           "    Option \"Device\" \"" + (devices / "pen").string() + "\"\n"
           "EndSection\n"
           "Section \"ServerLayout\"\n"
           "    Identifier \"layout\"\n"
           "    Screen \"screen\"\n"
           "    InputDevice \"touchscreen\" \"CorePointer\"\n"
           "    InputDevice \"pen\"\n"
           "EndSection\n";
}

// The process id separates test programs running at once, the counter separates rigs within one
// program. A failed test leaves its folder behind, so a reused process id may meet an old one,
// which is cleared first.
std::filesystem::path freshFolder() {
    static std::atomic<int> counter{0};
    const std::filesystem::path folder = std::filesystem::path(MOJITAN_BINARY_DIR) / "touch-rig" /
                                         (std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "devices");
    return folder;
}

// The value sent for a new contact or a pen coming near: never the last one sent (see
// touch_rig.h).
int freshValue(int value, int last) {
    // One unit is enough to pass the filter and far less than a pixel: 2572 after 2572 becomes
    // 2573, still pixel 100 of 1280. At the top, 32767 goes down to 32766 to stay in range.
    if (value != last) return value;
    return value < DEVICE_RANGE - 1 ? value + 1 : value - 1;
}

} // namespace

// ---- device files -----------------------------------------------------------------------

DeviceWriter::DeviceWriter(const std::filesystem::path& file) {
    // Opened for writing only, the file gets no reader queue, which nobody here would empty.
    // O_CLOEXEC keeps the descriptor out of child processes started later, such as xinput.
    fd_ = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0) throw std::runtime_error("cannot open " + file.string() + " for writing");
}

DeviceWriter::~DeviceWriter() {
    if (fd_ >= 0) ::close(fd_);
}

// Callers pass only the changes; the closing SYN_REPORT is added here. The frame goes out in a
// single write, whose records are injected in order.
void DeviceWriter::frame(const std::vector<Change>& changes) {
    std::vector<input_event> events;
    for (const Change& c : changes) {
        input_event e{};
        e.type = static_cast<std::uint16_t>(c.type);
        e.code = static_cast<std::uint16_t>(c.code);
        e.value = c.value;
        events.push_back(e);
    }
    input_event report{};
    report.type = EV_SYN;
    report.code = SYN_REPORT;
    events.push_back(report);
    const std::size_t bytes = events.size() * sizeof(input_event);
    // A short write is treated like a failed one, since part of a frame would leave changes
    // waiting without their SYN_REPORT.
    if (::write(fd_, events.data(), bytes) != static_cast<ssize_t>(bytes))
        throw std::runtime_error("a device file took no events");
}

TouchScreen::TouchScreen(const std::filesystem::path& file, int screenWidth, int screenHeight)
    : writer_(file), width_(screenWidth), height_(screenHeight) {}

// The single-pointer events that go with the touch data, following the oldest contact. Tracking
// ids only rise, so the lowest is the oldest: with ids 1 and 2 down, lifting 1 moves the pointer
// to 2. It reads contacts_, so callers update that first.
std::vector<DeviceWriter::Change> TouchScreen::pointerEmulation() const {
    if (contacts_.empty()) return {{EV_KEY, BTN_TOUCH, 0}};
    const auto oldest = std::min_element(contacts_.begin(), contacts_.end(), [](const auto& a, const auto& b) {
        return a.second.trackingId < b.second.trackingId;
    });
    return {{EV_KEY, BTN_TOUCH, 1}, {EV_ABS, ABS_X, oldest->second.x}, {EV_ABS, ABS_Y, oldest->second.y}};
}

void TouchScreen::press(int slot, ScreenPoint at, int major) {
    const auto last = lastInSlot_.find(slot);
    // A new tracking id is what makes this a new contact, even in a slot used before.
    Contact contact{nextTrackingId_++, deviceValue(at.x, width_), deviceValue(at.y, height_)};
    if (last != lastInSlot_.end()) {
        contact.x = freshValue(contact.x, last->second.first);
        contact.y = freshValue(contact.y, last->second.second);
    }
    contacts_[slot] = contact;
    // Kept apart from contacts_ because it must outlast the contact: lift() erases the contact,
    // but the device still holds the slot's last position, and the next press there has to differ
    // from it.
    lastInSlot_[slot] = {contact.x, contact.y};
    // The slot comes first, as the multitouch events after it apply to the slot selected last.
    std::vector<DeviceWriter::Change> changes{{EV_ABS, ABS_MT_SLOT, slot},
                                               {EV_ABS, ABS_MT_TRACKING_ID, contact.trackingId},
                                               {EV_ABS, ABS_MT_POSITION_X, contact.x},
                                               {EV_ABS, ABS_MT_POSITION_Y, contact.y},
                                               {EV_ABS, ABS_MT_TOUCH_MAJOR, major}};
    for (const auto& c : pointerEmulation()) changes.push_back(c);
    writer_.frame(changes);
}

void TouchScreen::move(int slot, ScreenPoint to) {
    // at() throws std::out_of_range for a slot that is not down, before anything is changed or
    // sent. Moves need no freshValue(): a coordinate dropped as unchanged is already known for
    // this contact.
    Contact& contact = contacts_.at(slot);
    contact.x = deviceValue(to.x, width_);
    contact.y = deviceValue(to.y, height_);
    lastInSlot_[slot] = {contact.x, contact.y};
    std::vector<DeviceWriter::Change> changes{
        {EV_ABS, ABS_MT_SLOT, slot}, {EV_ABS, ABS_MT_POSITION_X, contact.x}, {EV_ABS, ABS_MT_POSITION_Y, contact.y}};
    for (const auto& c : pointerEmulation()) changes.push_back(c);
    writer_.frame(changes);
}

void TouchScreen::lift(int slot) {
    // Erased before pointerEmulation() runs, so the button is released with the last contact, or
    // the pointer passes to the oldest one left.
    contacts_.erase(slot);
    std::vector<DeviceWriter::Change> changes{{EV_ABS, ABS_MT_SLOT, slot}, {EV_ABS, ABS_MT_TRACKING_ID, -1}};
    for (const auto& c : pointerEmulation()) changes.push_back(c);
    writer_.frame(changes);
}

Pen::Pen(const std::filesystem::path& file, int screenWidth, int screenHeight)
    : writer_(file), width_(screenWidth), height_(screenHeight) {}

void Pen::hover(ScreenPoint at) {
    int x = deviceValue(at.x, width_), y = deviceValue(at.y, height_);
    // Only an approach needs fresh coordinates. While the pen stays near, a repeated position is
    // dropped without harm, and so is the repeated BTN_TOOL_PEN.
    if (!near_) {
        x = freshValue(x, lastX_);
        y = freshValue(y, lastY_);
    }
    near_ = true;
    lastX_ = x;
    lastY_ = y;
    writer_.frame({{EV_KEY, BTN_TOOL_PEN, 1}, {EV_ABS, ABS_X, x}, {EV_ABS, ABS_Y, y}});
}

// Carries no position: the tip lands where hover() or move() last put the pen.
void Pen::touch(int pressure) { writer_.frame({{EV_KEY, BTN_TOUCH, 1}, {EV_ABS, ABS_PRESSURE, pressure}}); }

void Pen::move(ScreenPoint to) {
    lastX_ = deviceValue(to.x, width_);
    lastY_ = deviceValue(to.y, height_);
    writer_.frame({{EV_ABS, ABS_X, lastX_}, {EV_ABS, ABS_Y, lastY_}});
}

void Pen::lift() { writer_.frame({{EV_KEY, BTN_TOUCH, 0}, {EV_ABS, ABS_PRESSURE, 0}}); }

// Sends no change of BTN_TOUCH or pressure, so the tip stays as touch() or lift() last left it.
// Clearing near_ makes the next hover() choose fresh coordinates.
void Pen::leave() {
    near_ = false;
    writer_.frame({{EV_KEY, BTN_TOOL_PEN, 0}});
}

// ---- the rig ----------------------------------------------------------------------------

TouchRig::TouchRig(int screenWidth, int screenHeight)
    : width_(screenWidth), height_(screenHeight), folder_(freshFolder()) {
    const std::filesystem::path devices = folder_ / "devices";
    devices_.emplace(std::vector<std::string>{TOUCH_DEVICES, devices.string()}, std::vector<std::string>{}, true);
    // Xorg opens the device files while it starts, so they must be mounted before it is launched.
    const std::optional<std::string> ready = devices_->readLine(Seconds(30));
    if (!ready || *ready != "ready")
        throw std::runtime_error("touch_devices did not mount its files (is fuse3 installed, /dev/fuse there?)");

    const std::filesystem::path configuration = folder_ / "xorg.conf";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // Xorg reads it.
    std::ofstream(configuration) << xorgConfiguration(devices, width_, height_);
    // Xorg picks a free display itself and writes its number to the given descriptor; what
    // it says goes to its log. -keeptty: no console of its own, so no root.
    const std::string command = "exec Xorg -displayfd 1 -config '" + configuration.string() + "' -logfile '" +
                                (folder_ / "xorg.log").string() +
                                "' -noreset -nolisten tcp -keeptty -novtswitch 2>/dev/null";
    // The shell is there for the redirection; `exec` then replaces it, so the child process is
    // Xorg itself and not a shell around it.
    xorg_.emplace(std::vector<std::string>{"/bin/sh", "-c", command}, std::vector<std::string>{}, true);
    // The number arrives on standard output once the server is ready for clients, so this read is
    // also the wait for its start. "1" becomes display ":1".
    const std::optional<std::string> number = xorg_->readLine(Seconds(60));
    if (!number || number->empty())
        throw std::runtime_error("Xorg did not start (xserver-xorg-core, -video-dummy, -input-evdev installed?); see " +
                                 (folder_ / "xorg.log").string());
    display_ = ":" + *number;
    touchscreen_ = std::make_unique<TouchScreen>(devices / "touchscreen", width_, height_);
    pen_ = std::make_unique<Pen>(devices / "pen", width_, height_);
}

TouchRig::~TouchRig() {
    touchscreen_.reset();
    pen_.reset();
    xorg_.reset();     // Xorg closes the device files …
    devices_.reset();  // … before they are unmounted
    // The log stays for a failed test to be read.
    if (!::testing::Test::HasFailure()) {
        // The overload with an error code does not throw on a file system error; an exception
        // leaving a destructor would end the test program.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

// xinput also lists the server's own virtual core devices, so the result holds more than the rig's
// two.
std::vector<std::string> TouchRig::inputDevices() {
    ChildProcess list({"xinput", "list", "--name-only"}, {"DISPLAY=" + display_}, true);
    std::vector<std::string> names;
    while (const std::optional<std::string> line = list.readLine(Seconds(10))) names.push_back(*line);
    list.waitForExit(Seconds(10));
    return names;
}

// Returns the rectangle row by row: pixel (i, j) is at j × width + i. The rectangle must lie
// within the screen, because XGetImage otherwise raises an X error, and Xlib's default handler
// ends the process.
std::vector<unsigned long> TouchRig::screenPixels(int x, int y, int width, int height) {
    Display* display = XOpenDisplay(display_.c_str());
    if (display == nullptr) throw std::runtime_error("cannot connect to " + display_);
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        XCloseDisplay(display);
        throw std::runtime_error("cannot read the screen of " + display_);
    }
    std::vector<unsigned long> pixels;
    pixels.reserve(static_cast<std::size_t>(width) * height);
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) pixels.push_back(XGetPixel(image, i, j) & 0xFFFFFFUL);  // depth 24
    XDestroyImage(image);
    XCloseDisplay(display);
    return pixels;
}

void TouchRig::writeScreenPng(const std::filesystem::path& file) {
    const std::vector<unsigned long> pixels = screenPixels(0, 0, width_, height_);
    std::vector<png_byte> rows;
    // Three bytes per pixel, red first: 0x112233 becomes 0x11, 0x22, 0x33.
    rows.reserve(pixels.size() * 3);
    for (const unsigned long p : pixels)
        for (const int shift : {16, 8, 0}) rows.push_back(static_cast<png_byte>(p >> shift));
    // libpng's simplified interface wants the structure zeroed and its version set before use.
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(width_);
    png.height = static_cast<png_uint_32>(height_);
    png.format = PNG_FORMAT_RGB;
    // The zero row stride means rows packed without padding, width × 3 bytes each, just as the
    // loop above built them.
    if (!png_image_write_to_file(&png, file.c_str(), 0, rows.data(), 0, nullptr))
        throw std::runtime_error("cannot write " + file.string());
}

} // namespace mojitan::testing
