// mojitan-print: practice sheets of the curriculum's kanji, on the default printer or in a
// PDF file. Without arguments it opens its window; with them it runs without one.
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "print/command_line.h"
#include "print/print_program.h"
#include "shared/screen/backends/sdl_backend.h"
#include "shared/screen/screen.h"
#include "shared/startup/curriculum_folder.h"
#include "shared/startup/startup_failure.h"
#include "teacher/cups_printer.h"

int main(int argc, char** argv) {
    using namespace mojitan;
    const bool withWindow = argc <= 1;
    try {
        teacher::CupsPrinter printer;
        if (!withWindow)
            return print::runCommandLine(std::vector<std::string>(argv + 1, argv + argc), printer, std::cout, std::cerr);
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
