#pragma once
// The teacher program's spine: start-up, the three selection screens, the main loop around the
// mistake table with its three buttons, and the one failure handler. main runs it on the SDL
// window and the default printer; tests run it on a ScriptedScreen.

#include <optional>

#include "pages/page_printer.h"
#include "shared/files/failure.h"
#include "shared/screen/screen.h"
#include "teacher/mouse_waits.h"
#include "teacher/printer_channel.h"
#include "teacher/teacher_state.h"

namespace mojitan::teacher {

// Opens the window and runs the program until a failure ends it: then 1, after the failure
// report and a key. Closing the window throws WindowClosed out of it (main's exit 0). A drive
// preset for this PC (the settings' `drive`) takes the place of the drive screen and is
// checked at once (checkDriveThere: 72 when it is not there), before the category screen.
int runTeacher(Screen& screen, pages::PagePrinter& printer, std::optional<char> presetDrive = std::nullopt);

// The main loop, for ever: the table with one pass, then a press: "別の漢字", "正しい筆順" or
// "印刷" (tested in this order), and any press a refresh.
[[noreturn]] void runMainLoop(Screen& screen, TeacherState& state, PrinterChannel& printer);

// Clears the screen and sets the totals to 0.
void resetForNextPass(Screen& screen, TeacherState& state, Step step = Step::current());

// Who reports: the program's name in the log, its module name (UTF-8) in the halt notice.
struct ReportingProgram {
    const char* name;
    const char* moduleName;
};
inline constexpr ReportingProgram TEACHER_PROGRAM{"mojitan-teacher", "親用"};

// The failure report: the code and, in the next print zone, the step at column 10, row 10 in
// white; then the halt notice, until a key.
void reportFailure(Screen& screen, const Failure& failure, const ReportingProgram& program = TEACHER_PROGRAM);

} // namespace mojitan::teacher
