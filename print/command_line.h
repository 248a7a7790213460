#pragma once
// The practice sheets from the command line, for scripts, without a window:
//     mojitan-print --category 1年生 [--kanji 右] [--output FILE]
// run from the curriculum folder like the programs. Without --output the sheets go to the
// default printer. Arguments are UTF-8. A relative FILE is taken from MOJITAN_CALLER_FOLDER
// when it is set (the launcher in bin sets it to the folder it was started from), else from
// the current folder.
//
// Exit status: 0 when the sheets were printed or written; 2 for arguments that are not
// understood or name no category or kanji of the curriculum; the failure's code (72 without
// a default printer, 27 for a refused job, 75 when the file cannot be written, …) otherwise;
// 1 when the typeface is missing. The reason goes to standard error.

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "pages/document_printer.h"

namespace mojitan::print {

constexpr int USAGE_ERROR = 2;

struct SheetArguments {
    std::string category;              // UTF-8
    std::optional<std::string> kanji;  // UTF-8
    std::optional<std::string> output; // a file name
    bool help = false;
};

// Thrown for arguments that are not understood; the text says why.
struct ArgumentError {
    std::string why;
};

// The arguments after the program's name. Throws ArgumentError.
SheetArguments parseSheetArguments(const std::vector<std::string>& arguments);

// Makes the sheets the arguments ask for: on the printer, or into the output file.
int runCommandLine(const std::vector<std::string>& arguments, pages::DocumentPrinter& printer, std::ostream& out,
                   std::ostream& errors);

} // namespace mojitan::print
