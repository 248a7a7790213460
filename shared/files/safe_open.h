#pragma once
// Opening files so that no file can make a program hang, and no file on a drive can lead
// outside that drive's folder.
//
// - Data files beside the program (lists, stroke files, pictures) are opened without blocking,
//   so that a FIFO or a device answers at once, and taken only when they are regular files.
// - Files and folders on a drive are reached one name at a time from the drive's folder,
//   without following a link at any of them: a link planted in mjtn can neither redirect a
//   save onto another file nor make the teacher create one elsewhere. A file there with a
//   second name (a hard link, which cannot be told from the original) is refused the same
//   way: the share's files are the programs' own and have one name each. So is a file that
//   is the same file as another of its folder (a link the share's server follows itself shows
//   its clients the file it leads to under its own name). The drive's folder itself may be a
//   link (to a mount, as an administrator may set it up).
// - What the programs create on a drive keeps its group's rights when the folder is shared
//   with a group (group write on the folder), whatever the umask: a file the teacher created
//   must stay writable for the pupils' accounts of that group.
//
// Every open of the file layer goes through here; failures are Failure with their codes.

#include <filesystem>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>

namespace mojitan {

// An open file descriptor, closed when the handle goes.
class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(int descriptor) : descriptor_(descriptor) {}
    FileHandle(FileHandle&& other) noexcept : descriptor_(other.release()) {}
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle();

    int get() const { return descriptor_; }
    explicit operator bool() const { return descriptor_ >= 0; }
    // Gives the descriptor up without closing it.
    int release();

private:
    int descriptor_ = -1;
};

// An existing file for reading, by its native path: 63 when it or its folder is missing,
// 75 when it is not a regular file (a folder, FIFO, device or socket) or cannot be read.
FileHandle openFileToRead(const std::filesystem::path& path,
                          std::source_location step = std::source_location::current());

// A file on a drive ("Q:\mjtn\7.dat", CP932), opened with `access` (O_RDWR, O_WRONLY |
// O_APPEND …) and created empty when missing, never truncated. 72 when the drive's folder is
// missing or is an unmounted mount point; 63 when a folder on the way is missing; 75 for a
// link anywhere below the drive's folder, a file that is not a regular file, a file with more
// than one name (hard links), the same file as another name of its folder (one listing of the
// folder compares them), or no access.
FileHandle openFileOnDrive(std::string_view cp932Path, int access,
                           std::source_location step = std::source_location::current());

// The same for a file that must exist: 63 when it is missing, nothing created.
FileHandle openExistingFileOnDrive(std::string_view cp932Path, int access,
                                   std::source_location step = std::source_location::current());

// A folder on a drive ("Q:\mjtn"), reached as above and held open, to open many files in it
// without walking to it again: on a share every name on the way costs a round trip per file
// otherwise. Failures as openFileOnDrive's for the folder itself.
class DriveFolder {
public:
    explicit DriveFolder(std::string_view cp932FolderPath,
                         std::source_location step = std::source_location::current());
    ~DriveFolder();
    DriveFolder(const DriveFolder&) = delete;
    DriveFolder& operator=(const DriveFolder&) = delete;

    // A file of the folder by its name (UTF-8, no separator), as openFileOnDrive opens it,
    // except that it is compared with the files this folder has opened before instead of a
    // listing (75 for the same file under another name). Safe to call from several threads
    // at once.
    FileHandle openFile(const std::string& name, int access,
                        std::source_location step = std::source_location::current()) const;
    // The same for a file that must exist: 63 when it is missing, nothing created.
    FileHandle openExistingFile(const std::string& name, int access,
                                std::source_location step = std::source_location::current()) const;

    struct Walk;

private:
    std::unique_ptr<Walk> walk_;
    FileHandle folder_;
    std::filesystem::path at_;
};

// Creates one folder on a drive, reached the same way: 64 when it exists (a link of that name
// too: nothing is made where it points), 63 when its parent does not, 72 as above.
void createFolderOnDrive(std::string_view cp932Path, std::source_location step = std::source_location::current());

} // namespace mojitan
