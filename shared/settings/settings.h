#pragma once
// This PC's settings, from the system configuration file /etc/mojitan/mojitan.conf
// (%ProgramData%\Mojitan\mojitan.conf on Windows; an administrator's file: the packages and
// the installer write it commented out, so every default is the behaviour without it) and
// from the environment over it.
//
//   drive_root = /mnt      folder under which drive letter L is the subfolder l. On Windows
//                          unset: the letters are the system's own (Q:\mjtn\7.dat as it
//                          stands); set (C:\drives, \\server\share), L is its subfolder l there too
//   drive      = Q         this PC's drive letter for 手動検査 (with pc: no choice screens)
//   pc         = 7         this PC's number, 1–40
//   judging    = part      part: the press and release limits alone; strict: also refuses
//                          a point nearer another untraced stroke and a drag off the course
//
// MOJITAN_CONFIG names another file (tests, a second installation), which must then exist;
// MOJITAN_DRIVE_ROOT and MOJITAN_JUDGING override the file's drive_root and judging.
//
// Lines are `key = value`, ended by LF, CR LF or a CR alone; a UTF-8 byte order mark at the
// start is skipped; blank lines are ignored, and so is a comment: a # at the start of a line
// or after a blank (`pc = 7   # the front row`). A missing system file means all defaults.
// Anything else the reader does not understand (an unknown key, a key twice, a value out of
// range, a NUL byte, a file that is not a regular file, a MOJITAN_CONFIG naming a missing file
// or a link to nothing) throws SettingsError naming the file and the line: a PC set up wrongly
// says so at start-up instead of quietly using another drive or number.

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>

namespace mojitan {

enum class Judging { Part, Strict };

struct Settings {
    std::filesystem::path driveRoot;  // absolute; the build setting (default /mnt) unless set
    std::optional<char> driveLetter;  // 'A'–'Z'
    std::optional<int> pcNumber;      // 1–40
    Judging judging = Judging::Part;
};

class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where the system's file lies when MOJITAN_CONFIG does not say otherwise.
inline constexpr const char* SYSTEM_SETTINGS_FILE = "/etc/mojitan/mojitan.conf";

// Reads one file with `environment` standing in for getenv (tests pass their own). A missing
// file is all defaults, unless fileRequired (a file MOJITAN_CONFIG names): then it, or a link
// to nothing, throws SettingsError.
Settings readSettings(const std::filesystem::path& file,
                      const std::function<const char*(const char*)>& environment, bool fileRequired = false);

// The settings of this process, read on first use and kept.
const Settings& systemSettings();

} // namespace mojitan
