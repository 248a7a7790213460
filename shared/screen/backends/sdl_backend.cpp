#include "shared/screen/backends/sdl_backend.h"
#include "shared/screen/backends/window_backend.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

#include "shared/files/cp932.h"
#include "shared/screen/backends/display_scale.h"
#include "shared/screen/backends/display_wait.h"
#include "shared/screen/backends/picture_scaling.h"
#include "shared/screen/backends/termination_signals.h"
#include "shared/screen/surface.h"

namespace mojitan {

namespace {

static_assert(sizeof(Rgb) == 3, "the surface's pixels are handed to SDL as packed RGB24");

[[noreturn]] void sdlFailure(const std::string& what) {
    throw std::runtime_error(what + ": " + SDL_GetError());
}

class SdlBackend : public Backend {
public:
    explicit SdlBackend(WindowOptions options) : options_(options) {
        // Without it SDL drops a click that arrives just after the window takes focus, and a
        // child's first click must count.
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        // The window surface on its own (shared-memory images on X11); the texture path
        // would bring up the OpenGL renderer, which alone costs ~100 MB on Mesa.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // SDL's own SIGINT/SIGTERM handlers only queue a quit for the next pump, which an idle
        // wait never does; ours wake the waits (and take SIGHUP too).
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // A touchscreen's contacts come to us as they are (the Screen chooses which one is the
        // pointer); SDL would otherwise also make its first contact the mouse, whoever's hand.
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        TerminationSignals::install();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) sdlFailure("no display to open the window on");
        requireVisibleDisplay();
        // Keys are only ever waited for, never typed: keep the input method out of it.
        SDL_StopTextInput();
    }

    ~SdlBackend() override {
        displayWait_.reset();  // lets go of the window before it goes
        // Closed, the program is ending: where the system takes the window away with the
        // process, the close is over as soon as the program's files are.
        if (closeDelivered_ && DisplayWait::windowGoesWithTheProcess()) return;
        if (frame_ != nullptr) SDL_FreeSurface(frame_);
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    void openWindow(std::string_view cp932Caption, const Surface& surface) override {
        const std::string caption = cp932ToUtf8(cp932Caption);
        // Centred on the first display, at its scale (then made to fit its usable area).
        scale_ = displayScale(0);
        if (options_.fullscreen) {
            // The screen's size from the start: without a window manager to carry out the
            // full-screen request, the window is still as large as the screen, without a frame.
            SDL_Rect screen{0, 0, DRAWING_WIDTH, DRAWING_HEIGHT};
            if (SDL_GetDisplayBounds(0, &screen) != 0) screen = {0, 0, DRAWING_WIDTH, DRAWING_HEIGHT};
            window_ = SDL_CreateWindow(caption.c_str(), screen.x, screen.y, screen.w, screen.h,
                                       SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS);
        } else {
            window_ = SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       static_cast<int>(std::lround(DRAWING_WIDTH * scale_)),
                                       static_cast<int>(std::lround(DRAWING_HEIGHT * scale_)), SDL_WINDOW_RESIZABLE);
        }
        if (window_ == nullptr) sdlFailure("cannot open the window");
        if (scale_ != 1.0 && !options_.fullscreen) fitToScale(scale_, true);
        SDL_Surface* windowSurface = SDL_GetWindowSurface(window_);
        if (windowSurface == nullptr) sdlFailure("cannot draw into the window");
        // The last presented picture, in the window's own pixel format: exposes and resizes
        // are repainted from it.
        frame_ = SDL_CreateRGBSurfaceWithFormat(0, DRAWING_WIDTH, DRAWING_HEIGHT, 32, windowSurface->format->format);
        if (frame_ == nullptr) sdlFailure("cannot hold the picture");
        SDL_SetSurfaceBlendMode(frame_, SDL_BLENDMODE_NONE);
        displayWait_ = std::make_unique<DisplayWait>(window_);
        present(surface);
    }

    bool nextEvent(BackendEvent& event, std::int64_t waitMicros) override {
        const bool got = takeEvent(event, waitMicros);
        if (got && event.type == BackendEvent::Type::CLOSE) closeDelivered_ = true;
        return got;
    }

    void present(const Surface& surface) override {
        if (SDL_ConvertPixels(DRAWING_WIDTH, DRAWING_HEIGHT, SDL_PIXELFORMAT_RGB24, surface.pixels(),
                              DRAWING_WIDTH * 3, frame_->format->format, frame_->pixels, frame_->pitch) != 0)
            sdlFailure("cannot convert the picture");
        repaint();
    }

    std::int64_t nowMicros() override {
        return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_)
            .count();
    }

    bool sleepUntil(std::int64_t deadlineMicros) override {
        for (;;) {
            if (TerminationSignals::raised()) return false;
            const std::int64_t remaining = deadlineMicros - nowMicros();
            if (remaining <= 0) return true;
            // Serve only window events; input stays queued in order for after the pause.
            if (displayWait_->displayMayHaveEvents()) SDL_PumpEvents();
            SDL_Event sdlEvent;
            while (SDL_PeepEvents(&sdlEvent, 1, SDL_GETEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT) > 0) {
                if (sdlEvent.window.event == SDL_WINDOWEVENT_CLOSE)
                    closeSeenInPause_ = true;
                else
                    windowEvent(sdlEvent.window);
            }
            // The window closed: the pause ends now, the close is taken after the queued input.
            if (closeSeenInPause_) return false;
            // Until the deadline, or earlier when the display sends something (an uncovered
            // window is repainted at once) or a termination signal comes.
            displayWait_->pause(remaining, !terminationDelivered_);
        }
    }

private:
    // The next event, waiting for one up to waitMicros.
    bool takeEvent(BackendEvent& event, std::int64_t waitMicros) {
        const std::int64_t deadline = nowMicros() + std::max<std::int64_t>(0, waitMicros);
        for (;;) {
            if (takeTermination(event)) return true;
            const std::int64_t remaining = deadline - nowMicros();
            SDL_Event sdlEvent;
            int got = takeQueued(sdlEvent);
            if (!got && remaining > 0) {
                displayWait_->wait(remaining, !terminationDelivered_);
                if (takeTermination(event)) return true;
                got = SDL_PollEvent(&sdlEvent);
                if (!got && nowMicros() < deadline) continue;
            }
            if (!got) {
                if (closeSeenInPause_) {
                    closeSeenInPause_ = false;
                    event = BackendEvent{BackendEvent::Type::CLOSE};
                    return true;
                }
                return false;
            }
            if (translate(sdlEvent, event)) return true;
        }
    }

    // Without a display SDL falls back to drivers whose windows nobody sees; a program
    // started that way would wait for clicks that can never come.
    static void requireVisibleDisplay() {
        const char* driver = SDL_GetCurrentVideoDriver();
        const std::string name = driver != nullptr ? driver : "";
        if (name.empty() || name == "offscreen" || name == "dummy" || name == "evdev") {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            throw std::runtime_error("no display to open the window on (SDL video driver \"" + name +
                                     "\"; is DISPLAY or WAYLAND_DISPLAY set?)");
        }
    }

    // The next event of SDL's queue, fetching new ones from the display only when it has some:
    // the programs poll the mouse thousands of times for every event that arrives, and
    // pumping SDL's event sources each time is most of what an idle loop costs.
    int takeQueued(SDL_Event& sdlEvent) {
        if (SDL_PeepEvents(&sdlEvent, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) return 1;
        if (!displayWait_->displayMayHaveEvents()) return 0;
        return SDL_PollEvent(&sdlEvent);
    }

    // A termination signal becomes one CLOSE event, ahead of any queued input.
    bool takeTermination(BackendEvent& event) {
        if (terminationDelivered_ || !TerminationSignals::raised()) return false;
        terminationDelivered_ = true;
        event = BackendEvent{BackendEvent::Type::CLOSE};
        return true;
    }

    // Input events become BackendEvents; window events are served here and give false.
    bool translate(const SDL_Event& sdlEvent, BackendEvent& event) {
        switch (sdlEvent.type) {
        case SDL_MOUSEMOTION:
            if (sdlEvent.motion.which == SDL_TOUCH_MOUSEID) return false;  // a touch, taken as such
            event = mapped(BackendEvent::Type::POINTER_MOVE, sdlEvent.motion.x, sdlEvent.motion.y);
            event.leftHeld = (sdlEvent.motion.state & SDL_BUTTON_LMASK) != 0;
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (sdlEvent.button.which == SDL_TOUCH_MOUSEID) return false;
            if (sdlEvent.button.button != SDL_BUTTON_LEFT) return false;
            event = mapped(sdlEvent.type == SDL_MOUSEBUTTONDOWN ? BackendEvent::Type::LEFT_PRESS
                                                                : BackendEvent::Type::LEFT_RELEASE,
                           sdlEvent.button.x, sdlEvent.button.y);
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            return touch(sdlEvent.tfinger, event);
        case SDL_KEYDOWN:
            if (sdlEvent.key.repeat != 0) return false;
            event = BackendEvent{BackendEvent::Type::KEY_PRESS};
            return true;
        case SDL_QUIT:
            event = BackendEvent{BackendEvent::Type::CLOSE};
            return true;
        case SDL_WINDOWEVENT:
            if (sdlEvent.window.event == SDL_WINDOWEVENT_CLOSE) {
                event = BackendEvent{BackendEvent::Type::CLOSE};
                return true;
            }
            windowEvent(sdlEvent.window);
            return false;
        default:
            return false;
        }
    }

    void windowEvent(const SDL_WindowEvent& windowEvent) {
        switch (windowEvent.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
            repaint();
            break;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            displayChanged();
            break;
        default:
            break;
        }
    }

    // The window at `scale` times the picture's size, as far as the screen's usable area
    // leaves room (never smaller than the picture itself); centred when it first opens. A
    // window moved onto a screen of another scale keeps its place and takes the new size.
    void fitToScale(double scale, bool centre) {
        const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
        int w = static_cast<int>(std::lround(DRAWING_WIDTH * scale));
        int h = static_cast<int>(std::lround(DRAWING_HEIGHT * scale));
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(display, &usable) == 0) {
            int top = 0, left = 0, bottom = 0, right = 0;
            SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right);
            const int roomW = usable.w - left - right, roomH = usable.h - top - bottom;
            if (w > roomW || h > roomH) {
                const PictureView fit = pictureViewFor(roomW, roomH);
                w = std::max(fit.w, DRAWING_WIDTH);
                h = std::max(fit.h, DRAWING_HEIGHT);
            }
        }
        SDL_SetWindowSize(window_, w, h);
        if (centre)
            SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED_DISPLAY(display), SDL_WINDOWPOS_CENTERED_DISPLAY(display));
    }

    void displayChanged() {
        const double scale = displayScale(std::max(0, SDL_GetWindowDisplayIndex(window_)));
        if (scale == scale_) return;
        scale_ = scale;
        // A full-screen window stays the screen's size (also where no window manager keeps it so).
        if (!options_.fullscreen && (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN)) == 0)
            fitToScale(scale, false);
    }

    // A window position in drawing-area pixels, and whether it lies on the picture: the
    // picture pixel that repaint() shows there.
    BackendEvent mapped(BackendEvent::Type type, int windowX, int windowY) const {
        int windowW = DRAWING_WIDTH, windowH = DRAWING_HEIGHT, pixelW = DRAWING_WIDTH, pixelH = DRAWING_HEIGHT;
        SDL_GetWindowSize(window_, &windowW, &windowH);
        SDL_GetWindowSizeInPixels(window_, &pixelW, &pixelH);
        // Window units are pixels on X11 and on Windows (per-monitor aware); should a system
        // count them otherwise, they are brought to pixels first.
        if (windowW > 0 && pixelW != windowW) windowX = static_cast<int>(std::int64_t(windowX) * pixelW / windowW);
        if (windowH > 0 && pixelH != windowH) windowY = static_cast<int>(std::int64_t(windowY) * pixelH / windowH);
        const PictureView view = pictureViewFor(pixelW, pixelH);
        BackendEvent event{type};
        const int dx = windowX - view.x, dy = windowY - view.y;
        event.inside = dx >= 0 && dx < view.w && dy >= 0 && dy < view.h && windowX < pixelW && windowY < pixelH;
        event.x = pictureCoordinate(dx, view.w, DRAWING_WIDTH);
        event.y = pictureCoordinate(dy, view.h, DRAWING_HEIGHT);
        return event;
    }

    // A finger: SDL gives its place as a fraction of the window. Its window pixel is mapped as
    // the mouse's is. Each finger gets a number of its own from its landing to its lift.
    bool touch(const SDL_TouchFingerEvent& finger, BackendEvent& event) {
        if (window_ == nullptr || (finger.windowID != 0 && finger.windowID != SDL_GetWindowID(window_))) return false;
        int windowW = DRAWING_WIDTH, windowH = DRAWING_HEIGHT;
        SDL_GetWindowSize(window_, &windowW, &windowH);
        const int windowX = static_cast<int>(std::floor(finger.x * static_cast<float>(windowW)));
        const int windowY = static_cast<int>(std::floor(finger.y * static_cast<float>(windowH)));
        const BackendEvent::Type type = finger.type == SDL_FINGERDOWN   ? BackendEvent::Type::TOUCH_DOWN
                                        : finger.type == SDL_FINGERUP   ? BackendEvent::Type::TOUCH_UP
                                                                        : BackendEvent::Type::TOUCH_MOVE;
        const auto key = std::make_pair(finger.touchId, finger.fingerId);
        auto found = fingers_.find(key);
        if (found == fingers_.end()) {
            if (type != BackendEvent::Type::TOUCH_DOWN) return false;  // landed before the window was there
            found = fingers_.emplace(key, ++lastContact_).first;
        }
        event = mapped(type, windowX, windowY);
        event.contact = found->second;
        if (type == BackendEvent::Type::TOUCH_UP) fingers_.erase(found);
        return true;
    }

    void repaint() {
        if (window_ == nullptr || frame_ == nullptr) return;
        SDL_Surface* windowSurface = SDL_GetWindowSurface(window_);  // renewed by SDL after a resize
        if (windowSurface == nullptr) return;
        const PictureView view = pictureViewFor(windowSurface->w, windowSurface->h);
        if (view.x == 0 && view.y == 0 && view.w == DRAWING_WIDTH && view.h == DRAWING_HEIGHT &&
            windowSurface->w == DRAWING_WIDTH && windowSurface->h == DRAWING_HEIGHT) {
            SDL_BlitSurface(frame_, nullptr, windowSurface, nullptr);
        } else {
            // Scaled by our own rule, not SDL_BlitScaled's: mapped() sends a press to exactly
            // the pixel shown under the pointer.
            SDL_FillRect(windowSurface, nullptr, SDL_MapRGB(windowSurface->format, 0, 0, 0));
            if (windowSurface->format->BytesPerPixel == frame_->format->BytesPerPixel &&
                view.x + view.w <= windowSurface->w && view.y + view.h <= windowSurface->h &&
                (!SDL_MUSTLOCK(windowSurface) || SDL_LockSurface(windowSurface) == 0)) {
                scalePicture(static_cast<const std::uint8_t*>(frame_->pixels), frame_->pitch,
                             static_cast<std::uint8_t*>(windowSurface->pixels), windowSurface->pitch,
                             windowSurface->format->BytesPerPixel, view);
                if (SDL_MUSTLOCK(windowSurface)) SDL_UnlockSurface(windowSurface);
            }
        }
        SDL_UpdateWindowSurface(window_);
    }

    WindowOptions options_;
    SDL_Window* window_ = nullptr;
    SDL_Surface* frame_ = nullptr;
    std::map<std::pair<SDL_TouchID, SDL_FingerID>, std::int64_t> fingers_;
    std::int64_t lastContact_ = 0;
    double scale_ = 1.0;  // the screen's, when the window last took it
    bool closeSeenInPause_ = false;
    bool closeDelivered_ = false;  // a CLOSE went to the program
    bool terminationDelivered_ = false;
    std::unique_ptr<DisplayWait> displayWait_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

} // namespace

std::unique_ptr<Backend> makeSdlBackend(const WindowOptions& options) { return std::make_unique<SdlBackend>(options); }

std::unique_ptr<Backend> makeWindowBackend(const WindowOptions& options) { return makeSdlBackend(options); }

} // namespace mojitan
