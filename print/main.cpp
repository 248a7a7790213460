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
#include "teacher/cups_printer.h"

int main(int argc, char** argv) {
    using namespace mojitan;
    try {
        teacher::CupsPrinter printer;
        if (argc > 1) return print::runCommandLine(std::vector<std::string>(argv + 1, argv + argc), printer, std::cout, std::cerr);
        Screen screen(makeSdlBackend());
        return print::runPrintProgram(screen, printer);
    } catch (const WindowClosed&) {
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "mojitan-print: %s\n", error.what());
        return 1;
    }
}
