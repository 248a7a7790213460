#pragma once
// The sheets as a PDF file. A file is never left half written: a new file is removed again
// when its writing fails, and a file that is replaced is replaced whole or not at all.
// Failures carry the codes of the file layer (75 without the rights, 63 for a missing folder,
// 72 for a share that went away, 27 otherwise).

#include <filesystem>
#include <source_location>
#include <string>

namespace mojitan::print {

using Step = std::source_location;

// Where the program saves the sheets: the desktop's documents folder (XDG_DOCUMENTS_DIR of
// ~/.config/user-dirs.dirs) when it is there, otherwise the home folder. 63 without a home.
std::filesystem::path sheetFolder(Step step = Step::current());

// Writes the document to a file of its own in the folder: "<stem>.pdf", or "<stem> (2).pdf"
// and so on when that name is taken; no file there is touched. Returns the file's path.
std::filesystem::path saveNewSheetFile(const std::filesystem::path& folder, const std::string& utf8Stem,
                                       const std::string& pdf, Step step = Step::current());

// Writes the document to the file, replacing what it held.
void writeSheetFile(const std::filesystem::path& file, const std::string& pdf, Step step = Step::current());

} // namespace mojitan::print
