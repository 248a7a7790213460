#include "shared/settings/settings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "shared/files/utf8_path.h"
#include "shared/files/utf8_text.h"
#include "shared/settings/settings_file.h"

namespace mojitan {

namespace {

// A settings file is a few lines; anything longer is not one.
constexpr std::size_t MAX_FILE_BYTES = 64 * 1024;
// The message for a bad pc number spells this limit out, so the two must change together.
constexpr int PC_COUNT = 40;

// "file:line: why" (the file alone for line 0).
std::string placed(const std::filesystem::path& file, int line, const std::string& why) {
    std::string where = utf8Of(file);
    if (line > 0) {
        where += ':';
        where += std::to_string(line);
    }
    where += ": ";
    where += why;
    return where;
}

[[noreturn]] void refuse(const std::filesystem::path& file, int line, const std::string& why) {
    throw SettingsError(placed(file, line, why));
}

std::string_view trimmed(std::string_view text) {
    const char* blanks = " \t";
    std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::optional<Judging> judgingNamed(std::string_view name) {
    if (name == "part") return Judging::Part;
    if (name == "strict") return Judging::Strict;
    return std::nullopt;
}

std::optional<bool> switchNamed(std::string_view name) {
    if (name == "on") return true;
    if (name == "off") return false;
    return std::nullopt;
}

std::filesystem::path absoluteRoot(std::string_view root) {
    if (startsFromARoot(root)) return pathFromUtf8(root);
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(pathFromUtf8(root), error);
    return error ? pathFromUtf8(root) : absolute;
}

// A value the reader cannot take: it stops the reading when the caller uses its key, and is
// only noted (the key keeping its default) when not.
void refuseValue(Settings& settings, SettingKeys used, SettingKey key, const std::filesystem::path& file, int line,
                 const std::string& why) {
    if (used.has(key)) refuse(file, line, why);
    settings.refused.push_back({key, placed(file, line, why)});
}

void applyLine(Settings& settings, SettingKeys used, const std::filesystem::path& file, int line,
               std::string_view key, std::string_view value) {
    if (key == "drive_root") {
        if (!startsFromARoot(value))
            return refuseValue(settings, used, SettingKey::DRIVE_ROOT, file, line, "drive_root must be an absolute folder");
        settings.driveRoot = pathFromUtf8(value);
    } else if (key == "drive") {
        char letter = value.size() == 1 ? value[0] : '\0';
        if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
        if (letter < 'A' || letter > 'Z')
            return refuseValue(settings, used, SettingKey::DRIVE, file, line, "drive must be one letter A-Z");
        settings.driveLetter = letter;
    } else if (key == "pc") {
        int number = 0;
        bool digits = !value.empty() && value.size() <= 2;
        for (char c : value) {
            if (!digits) break;  // a long run of digits would overflow the number
            if (c < '0' || c > '9') digits = false;
            else number = number * 10 + (c - '0');
        }
        if (!digits || number < 1 || number > PC_COUNT)
            return refuseValue(settings, used, SettingKey::PC, file, line, "pc must be a number 1-40");
        settings.pcNumber = number;
    } else if (key == "judging") {
        std::optional<Judging> judging = judgingNamed(value);
        if (!judging) return refuseValue(settings, used, SettingKey::JUDGING, file, line, "judging must be part or strict");
        settings.judging = *judging;
    } else if (key == "trail" || key == "fullscreen") {
        const bool trail = key == "trail";
        std::optional<bool> on = switchNamed(value);
        if (!on)
            return refuseValue(settings, used, trail ? SettingKey::TRAIL : SettingKey::FULLSCREEN, file, line,
                               std::string(key) + " must be on or off");
        (trail ? settings.trail : settings.fullscreen) = *on;
    } else {
        refuse(file, line, "unknown setting \"" + std::string(key) + "\"");
    }
}

// The lines of a text: ended by LF, CR LF or a CR alone.
std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find_first_of("\r\n");
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1));
    }
    return lines;
}

// UTF-16 (Notepad's "Unicode", little endian, or big endian) after its byte order mark, as
// UTF-8. Refused where it is not UTF-16: a lone surrogate, half a character at the end.
std::string utf8FromUtf16(std::string_view bytes, bool bigEndian, const std::filesystem::path& file) {
    std::string out;
    int line = 1;
    bool afterCr = false;
    const auto unitAt = [&](std::size_t i) {
        const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char32_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    };
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        if (i + 1 >= bytes.size()) refuse(file, line, "UTF-16 text that ends in half a character");
        char32_t c = unitAt(i);
        if (c >= 0xD800 && c <= 0xDBFF && i + 3 < bytes.size() && unitAt(i + 2) >= 0xDC00 && unitAt(i + 2) <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (unitAt(i + 2) - 0xDC00);
            i += 2;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            refuse(file, line, "not UTF-16 text (a lone surrogate)");
        }
        if (c == '\n' ? !afterCr : c == '\r') ++line;
        afterCr = c == '\r';
        appendUtf8(out, c);
    }
    return out;
}

// The file's lines as UTF-8 text. UTF-8 (a byte order mark before the first line, which an
// editor on Windows saves, left out) and UTF-16 with its byte order mark are read as they are;
// a file that is not UTF-8 is text of the system's code page (the ANSI code page on Windows,
// where Notepad saves "ANSI" in it), each line of which must then be valid there.
std::vector<std::string> textLinesOf(std::string_view bytes, const std::filesystem::path& file) {
    std::string text;
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
        text = utf8FromUtf16(bytes.substr(2), bytes[0] == '\xFE', file);
    } else {
        const bool marked = bytes.starts_with("\xEF\xBB\xBF");
        if (marked) bytes.remove_prefix(3);
        if (!isUtf8(bytes)) {
            std::vector<std::string> lines;
            int line = 0;
            for (std::string_view raw : linesOf(bytes)) {
                ++line;
                // With the mark the file says it is UTF-8: the first line that is not is refused.
                std::optional<std::string> converted =
                    marked ? (isUtf8(raw) ? std::optional<std::string>(raw) : std::nullopt) : utf8FromSystemCodePage(raw);
                if (!converted)
                    refuse(file, line,
                           std::string(marked ? "not UTF-8 text, although it starts with UTF-8's byte order mark"
                                              : "text neither of UTF-8 nor of " + systemCodePageName()) +
                               ": save the file as UTF-8");
                lines.push_back(std::move(*converted));
            }
            return lines;
        }
        text = std::string(bytes);
    }
    std::vector<std::string> lines;
    for (std::string_view line : linesOf(text)) lines.emplace_back(line);
    return lines;
}

// A line without its comment: '#' at its start or after a blank begins one, so a value may
// still hold a '#' of its own (drive_root = /mnt/room#2).
std::string_view withoutComment(std::string_view line) {
    for (std::size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) return line.substr(0, i);
    return line;
}

} // namespace

Settings readSettings(const std::filesystem::path& file,
                      const std::function<const char*(const char*)>& environment, bool fileRequired,
                      SettingKeys used) {
    Settings settings;
    settings.driveRoot = defaultDriveRoot();

    std::optional<std::string> text = settingsFileText(file, MAX_FILE_BYTES);
    if (!text && fileRequired) {
        std::error_code error;
        refuse(file, 0, std::filesystem::is_symlink(file, error) ? "a link to a file that is not there"
                                                                   : "no such file (named by MOJITAN_CONFIG)");
    }
    if (text) {
        std::set<std::string, std::less<>> seen;
        int line = 0;
        for (const std::string& raw : textLinesOf(*text, file)) {
            ++line;
            if (raw.find('\0') != std::string::npos)
                refuse(file, line, "a NUL byte: not a text line (save the file as UTF-8)");
            std::string_view content = trimmed(withoutComment(raw));
            if (content.empty()) continue;
            std::size_t equals = content.find('=');
            if (equals == std::string_view::npos) refuse(file, line, "expected key = value");
            std::string_view key = trimmed(content.substr(0, equals));
            std::string_view value = trimmed(content.substr(equals + 1));
            if (!seen.emplace(key).second) refuse(file, line, "\"" + std::string(key) + "\" is set twice");
            try {
                applyLine(settings, used, file, line, key, value);
            } catch (const SettingsError&) {
                throw;
            } catch (const std::exception& error) {
                // Whatever else a value meets on its way (a path the system cannot take) still
                // names the file and the line.
                refuse(file, line, error.what());
            }
        }
    }

    // The environment wins over the file: make run and the tests point one program at a folder
    // of their own without touching the PC's configuration.
    if (const char* root = environment("MOJITAN_DRIVE_ROOT"); root != nullptr && *root != '\0') {
        try {
            settings.driveRoot = absoluteRoot(root);
        } catch (const std::exception& error) {
            throw SettingsError(std::string("MOJITAN_DRIVE_ROOT: ") + error.what());
        }
    }
    if (const char* judging = environment("MOJITAN_JUDGING"); judging != nullptr && *judging != '\0') {
        std::optional<Judging> named = judgingNamed(judging);
        if (named) {
            settings.judging = *named;
        } else {
            const std::string why = "MOJITAN_JUDGING must be part or strict, not \"" + std::string(judging) + "\"";
            if (used.has(SettingKey::JUDGING)) throw SettingsError(why);
            settings.refused.push_back({SettingKey::JUDGING, why});
        }
    }
    const struct {
        const char* name;
        SettingKey key;
        bool* setting;
    } switches[] = {{"MOJITAN_TRAIL", SettingKey::TRAIL, &settings.trail},
                    {"MOJITAN_FULLSCREEN", SettingKey::FULLSCREEN, &settings.fullscreen}};
    for (const auto& [name, key, setting] : switches) {
        const char* value = environment(name);
        if (value == nullptr || *value == '\0') continue;
        if (std::optional<bool> on = switchNamed(value)) {
            *setting = *on;
            continue;
        }
        const std::string why = std::string(name) + " must be on or off, not \"" + value + "\"";
        if (used.has(key)) throw SettingsError(why);
        settings.refused.push_back({key, why});
    }
    return settings;
}

const Settings& systemSettings() {
    static const Settings settings = [] {
        auto environment = [](const char* name) { return std::getenv(name); };
        const char* file = std::getenv("MOJITAN_CONFIG");
        // Which values a program takes is for it to say (requireSettings); here none stops.
        const SettingKeys none{};
        // A file the environment names must be there: a mistyped name is not "all defaults".
        if (file != nullptr && *file != '\0') return readSettings(pathFromUtf8(file), environment, true, none);
        return readSettings(systemSettingsFile(), environment, false, none);
    }();
    return settings;
}

const Settings& requireSettings(SettingKeys used, const char* program) {
    const Settings& settings = systemSettings();
    const RefusedSetting* stop = nullptr;
    for (const RefusedSetting& refused : settings.refused) {
        if (used.has(refused.key)) {
            if (stop == nullptr) stop = &refused;
        } else {
            std::fprintf(stderr, "%s: %s (a setting this program does not use: left out)\n", program,
                         refused.message.c_str());
        }
    }
    if (stop != nullptr) throw SettingsError(stop->message);
    return settings;
}

} // namespace mojitan
