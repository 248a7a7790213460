// The teacher's printout of the mistake table from the Windows build, on the default printer
// through the spooler, for the Linux build's wine tests to compare with the Linux page:
//
//     wine_table_job KANJI FONTFILE
//
// run in a class folder (漢字データ\KANJI.txt) with the records on drive Q. Exit status 0, or
// the failure's code.

#include <cstdio>
#include <string>
#include <vector>

#include "pages/system_printer.h"
#include "shared/files/cp932.h"
#include "shared/files/failure.h"
#include "shared/startup/program_start.h"
#include "teacher/mistake_printout.h"

int main(int argc, char** argv) {
    using namespace mojitan;
    beginProgram("wine_table_job");
    const std::vector<std::string> arguments = programArguments(argc, argv);
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: wine_table_job KANJI FONTFILE\n");
        return 2;
    }
    try {
        teacher::TeacherState state;
        state.driveLetter = "Q";
        state.kanjiList[1] = toCp932(arguments[1]);
        state.currentKanjiIndex = 1;
        pages::SystemPrinter printer(arguments[2], 0);
        teacher::PrinterChannel channel(printer);
        teacher::printMistakeTable(state, channel);
        return 0;
    } catch (const Failure& failure) {
        std::fprintf(stderr, "wine_table_job: %s\n", failure.what());
        return failure.number();
    }
}
