// MojitanTeacher: the teacher's window on the class share, printing on the default printer.
#include <exception>

#include "pages/system_printer.h"
#include "shared/screen/backends/window_backend.h"
#include "shared/screen/screen.h"
#include "shared/settings/settings.h"
#include "shared/startup/curriculum_folder.h"
#include "shared/startup/program_start.h"
#include "shared/startup/startup_failure.h"
#include "teacher/teacher_program.h"

int main() {
    using namespace mojitan;
    beginProgram("mojitan-teacher");
    try {
        // A PC set up wrongly says so before any window opens; the judging, the PC number and the
        // trail are the pupils' (a bad one is only noted).
        const Settings& settings =
            requireSettings({SettingKey::DRIVE_ROOT, SettingKey::DRIVE, SettingKey::FULLSCREEN}, "mojitan-teacher");
        enterCurriculumFolder();
        Screen screen(makeWindowBackend({.fullscreen = settings.fullscreen}));
        pages::SystemPrinter printer;
        return teacher::runTeacher(screen, printer, settings.driveLetter);
    } catch (const WindowClosed&) {
        return 0;
    } catch (const std::exception& error) {
        // No display, no typeface, no curriculum: nothing the window could report.
        reportStartupFailure("mojitan-teacher", "Mojitan　先生用", error.what());
        return 1;
    }
}
