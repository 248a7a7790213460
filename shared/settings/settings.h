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
//   trail      = off       on: the line the pointer draws stays on screen while it is down
//   fullscreen = off       on: the picture scaled to the whole screen, its 4:3 kept
//
// MOJITAN_CONFIG names another file (tests, a second installation), which must then exist;
// MOJITAN_DRIVE_ROOT, MOJITAN_JUDGING, MOJITAN_TRAIL and MOJITAN_FULLSCREEN override the
// file's drive_root, judging, trail and fullscreen.
//
// Lines are `key = value`, ended by LF, CR LF or a CR alone; blank lines are ignored, and so
// is a comment: a # at the start of a line or after a blank (`pc = 7   # the front row`). The
// text is UTF-8 (a byte order mark at the start skipped) or UTF-16 with its byte order mark
// (Notepad's "Unicode"); a file that is not UTF-8 is read in the system's code page: on
// Windows its ANSI code page, 932 on Japanese Windows (Notepad's "ANSI"); on Linux its bytes
// stay as they are. A missing system file means all defaults.
//
// Anything else the reader does not understand (an unknown key, a key twice, a line that is
// not key = value, a NUL byte, text of no encoding above, a file that is not a regular file,
// a MOJITAN_CONFIG naming a missing file or a link to nothing) throws SettingsError naming the
// file and the line: a PC set up wrongly says so at start-up instead of quietly using another
// drive or number. A value a key cannot take (pc = 41, judging = lenient) stops only a program
// that uses that key; the others note it in their log and leave the key at its default.

#include <filesystem>
#include <functional>
#include <optional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

namespace mojitan {

enum class Judging { Part, Strict };

// The keys, for saying which ones a program uses.
enum class SettingKey { DRIVE_ROOT, DRIVE, PC, JUDGING, TRAIL, FULLSCREEN };

class SettingKeys {
public:
    constexpr SettingKeys() = default;
    constexpr SettingKeys(std::initializer_list<SettingKey> keys) {
        for (SettingKey key : keys) bits_ |= 1u << static_cast<unsigned>(key);
    }
    constexpr bool has(SettingKey key) const { return (bits_ & (1u << static_cast<unsigned>(key))) != 0; }

private:
    unsigned bits_ = 0;
};
inline constexpr SettingKeys ALL_SETTING_KEYS{SettingKey::DRIVE_ROOT, SettingKey::DRIVE, SettingKey::PC,
                                              SettingKey::JUDGING, SettingKey::TRAIL, SettingKey::FULLSCREEN};

// A value that was left out because the reader could not take it: "file:line: why".
struct RefusedSetting {
    SettingKey key;
    std::string message;
};

struct Settings {
    std::filesystem::path driveRoot;  // absolute; the build setting (default /mnt) unless set
    std::optional<char> driveLetter;  // 'A'–'Z'
    std::optional<int> pcNumber;      // 1–40
    Judging judging = Judging::Part;
    std::vector<RefusedSetting> refused;  // values of keys the reader was not told are used
    bool trail = false;
    bool fullscreen = false;
};

class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where the system's file lies when MOJITAN_CONFIG does not say otherwise.
inline constexpr const char* SYSTEM_SETTINGS_FILE = "/etc/mojitan/mojitan.conf";

// Reads one file with `environment` standing in for getenv (tests pass their own). A missing
// file is all defaults, unless fileRequired (a file MOJITAN_CONFIG names): then it, or a link
// to nothing, throws SettingsError. A value of a key in `used` that cannot be taken throws;
// one of another key goes into Settings::refused.
Settings readSettings(const std::filesystem::path& file,
                      const std::function<const char*(const char*)>& environment, bool fileRequired = false,
                      SettingKeys used = ALL_SETTING_KEYS);

// The settings of this process, read on first use and kept; throws only for what concerns the
// whole file (no value of a key stops it: see requireSettings).
const Settings& systemSettings();

// The settings of this process for a program that uses the keys `used`: a refused value of one
// of them throws SettingsError (its file and line); one of another key is written to standard
// error, the program's log, under the program's name.
const Settings& requireSettings(SettingKeys used, const char* program);

} // namespace mojitan
