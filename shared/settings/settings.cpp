#include "shared/settings/settings.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "shared/files/utf8_path.h"
#include "shared/settings/settings_file.h"

namespace mojitan {

namespace {

// A settings file is a few lines; anything longer is not one.
constexpr std::size_t MAX_FILE_BYTES = 64 * 1024;
constexpr int PC_COUNT = 40;

[[noreturn]] void refuse(const std::filesystem::path& file, int line, const std::string& why) {
    std::string where = utf8Of(file);
    if (line > 0) where += ":" + std::to_string(line);
    throw SettingsError(where + ": " + why);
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

std::filesystem::path absoluteRoot(std::string_view root) {
    if (startsFromARoot(root)) return pathFromUtf8(root);
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(pathFromUtf8(root), error);
    return error ? pathFromUtf8(root) : absolute;
}

void applyLine(Settings& settings, const std::filesystem::path& file, int line, std::string_view key,
               std::string_view value) {
    if (key == "drive_root") {
        if (!startsFromARoot(value))
            refuse(file, line, "drive_root must be an absolute folder");
        settings.driveRoot = pathFromUtf8(value);
    } else if (key == "drive") {
        char letter = value.size() == 1 ? value[0] : '\0';
        if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
        if (letter < 'A' || letter > 'Z') refuse(file, line, "drive must be one letter A-Z");
        settings.driveLetter = letter;
    } else if (key == "pc") {
        int number = 0;
        bool digits = !value.empty() && value.size() <= 2;
        for (char c : value) {
            if (c < '0' || c > '9') digits = false;
            else number = number * 10 + (c - '0');
        }
        if (!digits || number < 1 || number > PC_COUNT) refuse(file, line, "pc must be a number 1-40");
        settings.pcNumber = number;
    } else if (key == "judging") {
        std::optional<Judging> judging = judgingNamed(value);
        if (!judging) refuse(file, line, "judging must be part or strict");
        settings.judging = *judging;
    } else {
        refuse(file, line, "unknown setting \"" + std::string(key) + "\"");
    }
}

// The lines of the file: ended by LF, CR LF or a CR alone, a UTF-8 byte order mark before the
// first (an editor on Windows saves one) left out.
std::vector<std::string_view> linesOf(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find_first_of("\r\n");
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1));
    }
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
                      const std::function<const char*(const char*)>& environment, bool fileRequired) {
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
        for (std::string_view raw : linesOf(*text)) {
            ++line;
            if (raw.find('\0') != std::string_view::npos) refuse(file, line, "a NUL byte: not a text line");
            std::string_view content = trimmed(withoutComment(raw));
            if (content.empty()) continue;
            std::size_t equals = content.find('=');
            if (equals == std::string_view::npos) refuse(file, line, "expected key = value");
            std::string_view key = trimmed(content.substr(0, equals));
            std::string_view value = trimmed(content.substr(equals + 1));
            if (!seen.emplace(key).second) refuse(file, line, "\"" + std::string(key) + "\" is set twice");
            applyLine(settings, file, line, key, value);
        }
    }

    // The environment wins over the file: make run and the tests point one program at a folder
    // of their own without touching the PC's configuration.
    if (const char* root = environment("MOJITAN_DRIVE_ROOT"); root != nullptr && *root != '\0')
        settings.driveRoot = absoluteRoot(root);
    if (const char* judging = environment("MOJITAN_JUDGING"); judging != nullptr && *judging != '\0') {
        std::optional<Judging> named = judgingNamed(judging);
        if (!named) throw SettingsError("MOJITAN_JUDGING must be part or strict, not \"" + std::string(judging) + "\"");
        settings.judging = *named;
    }
    return settings;
}

const Settings& systemSettings() {
    static const Settings settings = [] {
        auto environment = [](const char* name) { return std::getenv(name); };
        const char* file = std::getenv("MOJITAN_CONFIG");
        // A file the environment names must be there: a mistyped name is not "all defaults".
        if (file != nullptr && *file != '\0') return readSettings(pathFromUtf8(file), environment, true);
        return readSettings(systemSettingsFile(), environment);
    }();
    return settings;
}

} // namespace mojitan
