// MojitanTeacher: the teacher's window on the class share, printing on the default printer.
#include <cstdio>
#include <exception>

#include "shared/screen/backends/sdl_backend.h"
#include "shared/screen/screen.h"
#include "shared/settings/settings.h"
#include "teacher/cups_printer.h"
#include "teacher/teacher_program.h"

int main() {
    using namespace mojitan;
    try {
        systemSettings();  // a PC set up wrongly says so before any window opens
        Screen screen(makeSdlBackend());
        teacher::CupsPrinter printer;
        return teacher::runTeacher(screen, printer);
    } catch (const WindowClosed&) {
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "mojitan-teacher: %s\n", error.what());
        return 1;
    }
}
