// The window of the web build: the page's <canvas>. The page (web/page.js) draws the picture
// scaled to the screen, turns Pointer Events into input events in drawing-area pixels and
// queues them (mouse and pen as the pointer, each finger of a touchscreen as a contact of its
// own: the Screen chooses which one writes, writing_contact.h); this backend takes them and waits for them. Every
// wait yields to the browser (ASYNCIFY): the program's loops stay as they are, and a wait
// ends as soon as an input event comes.

#include "shared/screen/backends/window_backend.h"

#include <emscripten.h>

#include <chrono>
#include <stdexcept>
#include <cstdint>
#include <string>
#include <vector>

#include "shared/files/cp932.h"
#include "shared/screen/surface.h"

namespace mojitan {

namespace {

// The page's side (web/page.js: Module.mojitanWindow).
EM_JS(int, pageOpenWindow, (const char* utf8Caption), {
    return Module.mojitanWindow.open(UTF8ToString(utf8Caption)) ? 1 : 0;
});
EM_JS(void, pagePresent, (const std::uint8_t* rgba, int width, int height), {
    Module.mojitanWindow.present(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
});
// Fills event[0..5] (type, x, y, inside, leftHeld, contact) with the oldest queued event: 1, or 0.
EM_JS(int, pageTakeEvent, (int* event), {
    const next = Module.mojitanWindow.take();
    if (!next) return 0;
    HEAP32[(event >> 2) + 0] = next.type;
    HEAP32[(event >> 2) + 1] = next.x;
    HEAP32[(event >> 2) + 2] = next.y;
    HEAP32[(event >> 2) + 3] = next.inside ? 1 : 0;
    HEAP32[(event >> 2) + 4] = next.leftHeld ? 1 : 0;
    HEAP32[(event >> 2) + 5] = next.contact || 0;
    return 1;
});
// Until an input event is queued or the time is up.
EM_ASYNC_JS(void, pageWaitForInput, (double millis), { await Module.mojitanWindow.waitForInput(millis); });
// Until the time is up; input stays queued.
EM_ASYNC_JS(void, pageSleep, (double millis), { await Module.mojitanWindow.sleep(millis); });
// Lets the browser run its tasks (paint, input) once, without a timer's delay.
EM_ASYNC_JS(void, pageYield, (), { await Module.mojitanWindow.yieldOnce(); });

// A program that never waits (a loop that only draws) must still let the page paint and take
// input: it yields at least this often.
constexpr std::int64_t LONGEST_WITHOUT_YIELD_MICROS = 16'000;

class CanvasBackend : public Backend {
public:
    void openWindow(std::string_view cp932Caption, const Surface& surface) override {
        if (!pageOpenWindow(cp932ToUtf8(cp932Caption).c_str())) throw std::runtime_error("the page has no canvas to draw on");
        rgba_.assign(static_cast<std::size_t>(DRAWING_WIDTH) * DRAWING_HEIGHT * 4, 255);
        present(surface);
    }

    bool nextEvent(BackendEvent& event, std::int64_t waitMicros) override {
        if (take(event)) return true;
        if (waitMicros > 0) {
            pageWaitForInput(static_cast<double>(waitMicros) / 1000.0);
            yielded();
            return take(event);
        }
        if (nowMicros() - lastYield_ >= LONGEST_WITHOUT_YIELD_MICROS) {
            pageYield();
            yielded();
            return take(event);
        }
        return false;
    }

    void present(const Surface& surface) override {
        const Rgb* pixels = surface.pixels();
        std::uint8_t* out = rgba_.data();
        for (std::size_t i = 0, n = static_cast<std::size_t>(DRAWING_WIDTH) * DRAWING_HEIGHT; i < n; ++i) {
            out[4 * i] = pixels[i].r;
            out[4 * i + 1] = pixels[i].g;
            out[4 * i + 2] = pixels[i].b;
        }
        pagePresent(rgba_.data(), DRAWING_WIDTH, DRAWING_HEIGHT);
    }

    std::int64_t nowMicros() override {
        return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_)
            .count();
    }

    bool sleepUntil(std::int64_t deadlineMicros) override {
        const std::int64_t remaining = deadlineMicros - nowMicros();
        if (remaining > 0) {
            pageSleep(static_cast<double>(remaining) / 1000.0);
            yielded();
        }
        return true;
    }

private:
    bool take(BackendEvent& event) {
        int fields[6];
        if (!pageTakeEvent(fields)) return false;
        event = BackendEvent{static_cast<BackendEvent::Type>(fields[0])};
        event.x = fields[1];
        event.y = fields[2];
        event.inside = fields[3] != 0;
        event.leftHeld = fields[4] != 0;
        event.contact = fields[5];
        return true;
    }

    void yielded() { lastYield_ = nowMicros(); }

    std::vector<std::uint8_t> rgba_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::int64_t lastYield_ = 0;
};

static_assert(static_cast<int>(BackendEvent::Type::POINTER_MOVE) == 0 &&
                  static_cast<int>(BackendEvent::Type::LEFT_PRESS) == 1 &&
                  static_cast<int>(BackendEvent::Type::LEFT_RELEASE) == 2 &&
                  static_cast<int>(BackendEvent::Type::TOUCH_DOWN) == 3 &&
                  static_cast<int>(BackendEvent::Type::TOUCH_MOVE) == 4 &&
                  static_cast<int>(BackendEvent::Type::TOUCH_UP) == 5 &&
                  static_cast<int>(BackendEvent::Type::KEY_PRESS) == 6 && static_cast<int>(BackendEvent::Type::CLOSE) == 7,
              "web/page.js numbers the event types the same way");

} // namespace

std::unique_ptr<Backend> makeWindowBackend(const WindowOptions&) { return std::make_unique<CanvasBackend>(); }

} // namespace mojitan
