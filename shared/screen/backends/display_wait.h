#pragma once
// Waiting for the window's input without spinning, the part of the SDL window that differs
// between Linux and Windows: on X11 the wait is on the display connection and the
// termination pipe; on Windows on the thread's message queue and the termination event.
// Either way a wait ends as soon as input, a window event or a termination request comes.

#include <SDL.h>

#include <cstdint>
#include <memory>

namespace mojitan {

class DisplayWait {
public:
    // For the window SDL has just opened.
    explicit DisplayWait(SDL_Window* window);
    ~DisplayWait();
    DisplayWait(const DisplayWait&) = delete;
    DisplayWait& operator=(const DisplayWait&) = delete;

    // Whether the display may have sent something not yet turned into SDL events. A cheap
    // look: the programs poll the mouse thousands of times for every event that arrives,
    // and pumping SDL's event sources each time is most of what an idle loop costs.
    bool displayMayHaveEvents();

    // Blocks up to micros until the display has something, a termination request comes
    // (while watchTermination), or the time is up: the wait for input.
    void wait(std::int64_t micros, bool watchTermination);
    // The same inside a pause, which serves window events only and leaves input queued.
    void pause(std::int64_t micros, bool watchTermination);

    // Whether a program that ends on a close may leave its window to the system, which takes
    // it away with the process: on Windows. There destroying it first hides it, and wine
    // without a window manager then waits 2 s for one to withdraw it.
    static bool windowGoesWithTheProcess();

    struct State;

private:
    std::unique_ptr<State> state_;
};

} // namespace mojitan
