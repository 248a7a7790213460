#pragma once
// Where this PC's settings lie and how their file is read: the part of the settings that
// differs between Linux and Windows.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace mojitan {

// The system's settings file when MOJITAN_CONFIG does not name another:
// /etc/mojitan/mojitan.conf on Linux, %ProgramData%\Mojitan\mojitan.conf on Windows.
std::filesystem::path systemSettingsFile();

// The drive root when no setting gives one: the build setting (default /mnt) on Linux; on
// Windows nothing, since drive letters are the system's own there.
std::filesystem::path defaultDriveRoot();

// Whether a path written as text (a drive_root value, a file named on a command line) starts
// from a root: "/…" on Linux; on Windows a drive's root ("C:\…") or a UNC share
// ("\\server\share…"), which the standard library there does not take for absolute.
bool startsFromARoot(std::string_view utf8);

// A line of a settings file that is not UTF-8, as UTF-8: on Windows read in the system's ANSI
// code page (932 on Japanese Windows), nothing when it is not valid there either; on Linux its
// bytes as they are (a path is bytes there). systemCodePageName says which it is, for messages.
std::optional<std::string> utf8FromSystemCodePage(std::string_view line);
std::string systemCodePageName();

// The file's bytes, or nothing when it does not exist. Opened without blocking and taken
// only when it is a regular file, so a FIFO or a device put there cannot hang or flood the
// program. Throws SettingsError naming the file when it cannot be read, is not a regular
// file or is longer than maxBytes.
std::optional<std::string> settingsFileText(const std::filesystem::path& file, std::size_t maxBytes);

} // namespace mojitan
