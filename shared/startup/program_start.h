#pragma once
// What every program does first, where Linux and Windows differ: its arguments as UTF-8,
// the folder it was started from (a file named on its command line is meant there), where
// its messages go when nobody can read its stderr.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace mojitan {

// Called first in main, before anything is read. Remembers the folder the program was
// started in. On Windows a program without a console (started from the Start menu or a
// shortcut) has no stderr: its messages go to %LOCALAPPDATA%\Mojitan\<program>.log, as the
// Linux launcher sends them to the journal or ~/.local/state/mojitan.
void beginProgram(std::string_view programName);

// The command line as UTF-8 (Windows passes it as UTF-16; narrow argv would be in the ANSI
// code page).
std::vector<std::string> programArguments(int argc, char** argv);

// Where a relative file name of the command line is meant: MOJITAN_CALLER_FOLDER when the
// launcher set it (Linux), else the folder the program was started in.
std::filesystem::path callerFolder();

} // namespace mojitan
