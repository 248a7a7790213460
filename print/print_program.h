#pragma once
// The practice-sheet program's spine: the teacher program's category and kanji screens, the
// sheet screen with its buttons, today's lesson report of the class share, and the failure
// handler. It holds no class data, so a
// failure is reported as the teacher program reports it and the teacher is sent back to the
// category screen instead of the program ending. main runs it on the SDL window and the
// default printer; tests run it on a ScriptedScreen.

#include <optional>

#include "pages/document_printer.h"
#include "shared/screen/screen.h"

namespace mojitan::print {

// Opens the window and runs until it is closed (WindowClosed out of it, main's exit 0) or the
// category list cannot be read: then 1, after the failure report and a key, for there is no
// screen to go back to.
int runPrintProgram(Screen& screen, pages::DocumentPrinter& printer);
// The same with the drive whose logs the lesson report reads given (the PC's `drive`
// setting, as the first form takes it); without one the report asks for it on the teacher
// program's drive screen.
int runPrintProgram(Screen& screen, pages::DocumentPrinter& printer, std::optional<char> presetDrive);

} // namespace mojitan::print
