// Mojitan, the pupil program: the window on the real display, then the program until its
// window is closed (status 0) or a failure report has been acknowledged (status 1). A second
// copy started beside it brings the first one's window to the front and ends (status 0).

#include <exception>

#include "pupil/main_flow.h"
#include "shared/files/cp932.h"
#include "shared/screen/backends/window_backend.h"
#include "shared/settings/settings.h"
#include "shared/startup/curriculum_folder.h"
#include "shared/startup/program_start.h"
#include "shared/startup/single_instance.h"
#include "shared/startup/startup_failure.h"

int main() {
    using namespace mojitan;
    beginProgram("mojitan");
    try {
        // One pupil program per PC: started twice, the second brings the first to the front.
        if (!claimSingleInstance("mojitan", "Mojitan　児童用")) return 0;
        // A PC set up wrongly says so before any window opens; the pupil program uses every key.
        const Settings& settings = requireSettings(ALL_SETTING_KEYS, "mojitan");
        enterCurriculumFolder();
        Screen screen(makeWindowBackend({.fullscreen = settings.fullscreen}));
        screen.openWindow("Mojitan　児童用"_sj);
        pupil::Pupil program(screen);
        program.presetDriveLetter = settings.driveLetter;
        program.presetPcNumber = settings.pcNumber;
        program.judging = settings.judging;
        program.trail = settings.trail;
        try {
            pupil::startUp(program);
        } catch (const WindowClosed&) {
            return 0;
        } catch (const pupil::ProgramEnded& ended) {
            return ended.status;
        }
    } catch (const std::exception& error) {
        // No display, no typeface, no curriculum: nothing the window could report.
        reportStartupFailure("mojitan", "Mojitan　児童用", error.what());
        return 1;
    }
}
