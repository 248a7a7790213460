#pragma once
// Printed documents kept as files: the sheets, the lesson report and its CSV. A file is never
// left half written: a new file is removed again when its writing fails, and a file that is
// replaced is replaced whole or not at all. Failures carry the codes of the file layer (75
// without the rights, 63 for a missing folder, 72 for a share that went away, 27 otherwise).

#include <filesystem>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

namespace mojitan::pages {

// Where the programs save a document for the teacher: the desktop's documents folder
// (XDG_DOCUMENTS_DIR of ~/.config/user-dirs.dirs) when it is there, otherwise the home
// folder; on Windows the user's Documents folder. 63 without one.
std::filesystem::path documentsFolder(std::source_location step = std::source_location::current());

// One file of a document: what its name ends in (".pdf") and what it holds.
struct DocumentPart {
    std::string extension;
    std::string bytes;
};

// The name of a document's files the n-th time the stem is tried: "<stem>", then
// "<stem> (2)", "<stem> (3)" and so on, up to MOST_NUMBERED_NAMES.
constexpr int MOST_NUMBERED_NAMES = 999;
std::string numberedName(const std::string& utf8Stem, int n);

// A document's file as named on the command line (UTF-8): a relative name is meant from the
// folder the program was called from (callerFolder), which it may have left for its
// curriculum; it stays as given while the program is still there.
std::filesystem::path commandLineFile(std::string_view utf8Name);

// Writes the parts to files of their own in the folder, all under one name: "<stem>.pdf",
// "<stem>.csv", or "<stem> (2).pdf", "<stem> (2).csv" and so on when any of those names is
// taken; no file there is touched. Returns the path of the first part's file.
std::filesystem::path saveNewDocumentFiles(const std::filesystem::path& folder, const std::string& utf8Stem,
                                           const std::vector<DocumentPart>& parts,
                                           std::source_location step = std::source_location::current());

// Where a document named by the teacher goes, and how:
// - a file that is not there or a regular file: written whole under a temporary name beside
//   it, then renamed into place (a reader sees the old document or the new one);
// - a character device or a FIFO (/dev/null, /dev/stdout, a pipe; NUL or CON on Windows):
//   written into in place, as any command-line tool does;
// - a folder, a block device or a socket: refused (75), nothing changed;
// - a symbolic link: the file it points to, by the rules above; the link itself stays.
struct DocumentTarget {
    std::filesystem::path named;    // as the teacher gave it
    std::filesystem::path resolved; // the links followed
    bool stream = false;            // a character device or a FIFO
};
DocumentTarget documentTarget(const std::filesystem::path& file,
                              std::source_location step = std::source_location::current());

// One file of a document and what it holds.
struct DocumentFile {
    std::filesystem::path file;
    std::string bytes;
};

// Writes the files as one: every target is checked first, every file written, and only then
// are they put in place, so that a failure leaves every target as it was (what was new is
// removed again); the failure names the file it happened at. Where a file system cannot
// swap two names the old file of a later target may already be replaced when an earlier
// one's rename fails, which is then said in the failure.
void writeDocumentFiles(const std::vector<DocumentFile>& files,
                        std::source_location step = std::source_location::current());

// Writes the bytes to the file, replacing what it held (writeDocumentFiles of one file).
void writeDocumentFile(const std::filesystem::path& file, const std::string& bytes,
                       std::source_location step = std::source_location::current());

} // namespace mojitan::pages
