#pragma once
// Windows-style paths as the programs build them ("種類.txt", "漢字データ\右.txt",
// "Q:\mjtn\7.dat"), mapped onto the native file system.
//
// The CP932 path is decoded to UTF-8 first and only then split at "\": the trail byte of
// 表, 十, 能, 予, ソ … is 0x5C, and a byte-wise split would cut those characters in two.
// File names on disk are UTF-8; file contents stay CP932.

#include <filesystem>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

namespace mojitan {

// Drive letter L is the folder <drive root>/<l>. The root is this PC's drive_root setting
// (shared/settings: MOJITAN_DRIVE_ROOT, else the configuration file, else the build setting,
// default /mnt); tests point it at a temporary folder.
void setDriveRoot(const std::filesystem::path& root);
const std::filesystem::path& driveRoot();

// The native path of a program path. Fails with 55 for a path longer than 260 bytes or not
// valid CP932, and with 72 when it names a drive whose folder does not exist.
std::filesystem::path nativePath(std::string_view cp932Path,
                                 std::source_location step = std::source_location::current());

// The same without looking at the drive's folder first, for the record files the teacher
// opens 40 at a time: on a network share that look is one more round trip per file. A caller
// whose operation then fails asks driveMissing to tell code 72 from the others.
std::filesystem::path nativePathOnDrive(std::string_view cp932Path,
                                        std::source_location step = std::source_location::current());
// Whether the program path names a drive whose folder does not exist.
bool driveMissing(std::string_view cp932Path);

// The check of a class drive before anything is done on it: fails with 72 when drive L
// (A–Z, either case) is not there to be used: its folder under the drive root is missing, or
// it is a mount point the system's table names with nothing mounted on it (drive_mounts.h);
// on Windows without a root, the system has no such drive or it is not ready. The message
// names the drive and where it was looked for. Nothing is created or opened.
void checkDriveThere(char letter, std::source_location step = std::source_location::current());

// A program path on a drive, split for opening one name at a time from the drive's folder, so
// that no link below that folder is followed (see safe_open.h).
struct PathOnDrive {
    std::filesystem::path driveFolder;    // <drive root>/<l>
    std::vector<std::string> components;  // the names below it, UTF-8, none empty
};
// Nothing for a path without a drive letter. Fails with 55 like nativePath, and for a ".."
// below the drive's folder, which would lead out of the drive.
std::optional<PathOnDrive> splitOnDrive(std::string_view cp932Path,
                                        std::source_location step = std::source_location::current());

// A name read from a data file (a category name, a kanji entry) that is about to become part
// of a file name. Fails with 55 when it could leave its folder: a separator, "..", a drive
// colon or a control byte, or a name the system keeps for a device (Windows' CON, NUL, COM1…).
void checkNameStaysInFolder(std::string_view cp932Name,
                            std::source_location step = std::source_location::current());

} // namespace mojitan
