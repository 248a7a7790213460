// mojitan-print: practice sheets of the curriculum's kanji, on the default printer or in a
// PDF file. Without arguments it opens its window; with them it runs without one.
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "pages/system_printer.h"
#include "print/command_line.h"
#include "print/print_program.h"
#include "shared/screen/backends/sdl_backend.h"
#include "shared/screen/screen.h"
#include "shared/settings/settings.h"
#include "shared/startup/curriculum_folder.h"
#include "shared/startup/program_start.h"
#include "shared/startup/startup_failure.h"

int main(int argc, char** argv) {
    using namespace mojitan;
    beginProgram("mojitan-print");
    std::vector<std::string> arguments = programArguments(argc, argv);
    if (arguments.empty()) arguments.emplace_back("mojitan-print");
    const bool withWindow = arguments.size() == 1;
    try {
        // The drive and its root are what the sheets and the report take of this PC's settings.
        requireSettings({SettingKey::DRIVE_ROOT, SettingKey::DRIVE}, "mojitan-print");
        pages::SystemPrinter printer;
        if (!withWindow) {
            // The command line reads the curriculum as the window does; a list it cannot
            // read it reports itself, with its code.
            try {
                enterCurriculumFolder();
            } catch (const CurriculumMissing&) {
            }
            return print::runCommandLine(std::vector<std::string>(arguments.begin() + 1, arguments.end()), printer,
                                         std::cout, std::cerr);
        }
        enterCurriculumFolder();
        Screen screen(makeSdlBackend());
        return print::runPrintProgram(screen, printer);
    } catch (const WindowClosed&) {
        return 0;
    } catch (const std::exception& error) {
        // Started from the menu nobody reads stderr: the window's failures before its first
        // frame go to a message box too. The command line keeps to stderr.
        if (withWindow)
            reportStartupFailure("mojitan-print", "Mojitan　プリント", error.what());
        else
            std::fprintf(stderr, "mojitan-print: %s\n", error.what());
        return 1;
    }
}
