// Mojitan, the pupil program: the window on the real display, then the program until its
// window is closed (status 0) or a failure report has been acknowledged (status 1).

#include <cstdio>
#include <exception>

#include "pupil/main_flow.h"
#include "shared/files/cp932.h"
#include "shared/screen/backends/sdl_backend.h"
#include "shared/settings/settings.h"

int main() {
    using namespace mojitan;
    try {
        systemSettings();  // a PC set up wrongly says so before any window opens
        Screen screen(makeSdlBackend());
        screen.openWindow("Mojitan　児童用"_sj);
        pupil::Pupil program(screen);
        program.judging = systemSettings().judging;
        try {
            pupil::startUp(program);
        } catch (const WindowClosed&) {
            return 0;
        } catch (const pupil::ProgramEnded& ended) {
            return ended.status;
        }
    } catch (const std::exception& error) {
        // No display or no typeface: nothing can be shown in a window.
        std::fprintf(stderr, "mojitan: %s\n", error.what());
        return 1;
    }
}
