#pragma once
// Open files by number (1–255), as the programs name them: text files read item by item,
// record files of fixed-length records. One table for the whole process.

#include <cstddef>
#include <filesystem>
#include <source_location>
#include <string>
#include <string_view>

#include "shared/files/failure.h"
#include "shared/files/safe_open.h"

namespace mojitan {

constexpr int FIRST_FILE_NUMBER = 1;
constexpr int LAST_FILE_NUMBER = 255;

// A piece of a text file read at a time: the longest line the item reader accepts (32767
// bytes) fits in one, so a file is read only a little past the line where the reader stops.
constexpr std::size_t TEXT_PIECE_BYTES = 32768;

// An open text file, read a piece at a time as the reader gets to it. What is held is the
// current line and at most a piece or two around it, so a huge file costs no more than its
// longest allowed line before the reader stops it with its code, and is never read whole.
class TextFile {
public:
    TextFile() = default;
    TextFile(FileHandle file, std::filesystem::path shown) : file_(std::move(file)), shown_(std::move(shown)) {}

    // Whether held byte i exists, reading on as far as needed; a failed read fails with its code.
    bool has(std::size_t i, std::source_location step = std::source_location::current());
    char at(std::size_t i) const { return bytes_[i]; }
    // Drops what lies before the current line: the reader never goes back.
    void forgetBeforeLine();

    // In the held bytes: the reading position, and where its CR LF line began (for the
    // line length limit).
    std::size_t position = 0;
    std::size_t lineStart = 0;

private:
    FileHandle file_;
    std::filesystem::path shown_;
    std::string bytes_;
    bool ended_ = false;
};

// A record file of fixed-length records, open for reading and writing, outside the table of
// numbered files, so that several can be used side by side by threads of their own. The
// numbered record files are these too.
class RecordFile {
public:
    // As openRecordFile.
    RecordFile(std::string_view cp932Path, int recordLength,
               std::source_location step = std::source_location::current());
    // The same for a file of a folder held open (its UTF-8 name).
    RecordFile(const DriveFolder& folder, const std::string& name, int recordLength,
               std::source_location step = std::source_location::current());
    // As readRecord and writeRecord.
    std::string read(int n, std::source_location step = std::source_location::current()) const;
    void write(int n, std::string_view bytes, std::source_location step = std::source_location::current());
    // Writes what the system still holds of the file to its disk (or its server): a save that
    // must outlive a power cut once it is answered. Its failure is reported with its code.
    void flush(std::source_location step = std::source_location::current());
    // As closeFile: what the close reports is reported.
    void close(std::source_location step = std::source_location::current());

private:
    FileHandle file_;
    int recordLength_;
};

// Opens an existing text file for reading. 63 when it or its folder is missing, 75 when it is
// not a regular file (a FIFO, a device: never waited on) or cannot be read, 52 when the
// number is in use, 50 for a number outside 1–255.
void openTextFile(int number, std::string_view cp932Path,
                  std::source_location step = std::source_location::current());

// The open text file of a number: 57 when the number is not open, 54 when it is a record file.
TextFile& openTextFileFor(int number, std::source_location step = std::source_location::current());

// Opens a record file for reading and writing: created empty when missing, never truncated.
// 63 when its folder does not exist, 72 without its drive (or with an unmounted share), 75
// without access, for a link below the drive's folder or for what is not a regular file, 52
// when the number is in use (safe_open.h).
void openRecordFile(int number, std::string_view cp932Path, int recordLength,
                    std::source_location step = std::source_location::current());

// Record n (from 1): one read of recordLength bytes; 54 when the file is shorter.
std::string readRecord(int number, int n, std::source_location step = std::source_location::current());

// Writes record n in one write at offset (n − 1) × recordLength; shorter data is padded with
// blanks, longer data fails with 68, a write that lands only in part with 67.
void writeRecord(int number, int n, std::string_view bytes,
                 std::source_location step = std::source_location::current());

void closeAllFiles();

// Closes one file and reports what its close reports: on a network share the client may send
// a written record to the server only now, and a record that never arrived must not pass for
// saved. Closing a number that is not open does nothing; 50 for a number outside 1–255.
void closeFile(int number, std::source_location step = std::source_location::current());

// Creates one folder: 64 when it exists, 63 when its parent does not, 72 without its drive.
void createFolder(std::string_view cp932Path, std::source_location step = std::source_location::current());

} // namespace mojitan

namespace mojitan {
// How an operating-system error (errno) is reported.
FailureCode failureForSystemError(int errorNumber);
} // namespace mojitan
