#pragma once
// The class's figures as a CSV table (CP932, CR LF), for a spreadsheet: the same figures as
// the printed page, in blocks separated by an empty line, each with its header row.

#include <string>

#include "report/class_figures.h"

namespace mojitan::report {

std::string figuresCsv(const ClassFigures& figures);

// "7番" and the like, CP932.
std::string pcLabel(int pc);

// The kinds of note, as the page and the table name them (CP932).
std::string unloggedTestsLabel();
std::string cutOffLinesLabel();
std::string unreadableLinesLabel();
std::string unreadableLogLabel();
std::string undatedLinesLabel();
std::string unreadableLogFolderLabel();

// The warning of a PC number that more than one machine used in the range (UTF-8), as the page,
// the table and the practice-sheet program's summary give it:
// "7番のパソコンを2台で使っています（PC-A, PC-B）".
std::string sharedPcNumberWarning(const SharedPcNumber& shared);

} // namespace mojitan::report
