#include "shared/files/paths.h"

#include <stdexcept>
#include <string>

#include "shared/files/cp932.h"
#include "shared/files/device_names.h"
#include "shared/files/drive_mounts.h"
#include "shared/files/failure.h"
#include "shared/files/utf8_path.h"
#include "shared/settings/settings.h"

namespace mojitan {

namespace {

constexpr size_t MAX_PATH_BYTES = 260;

// The PC's settings name the root (the configuration file, MOJITAN_DRIVE_ROOT over it), so
// that one machine can run both programs on a folder of its own (make run, make teacher) or
// on a mounted share.
std::filesystem::path& driveRootSetting() {
    // Initialised on the first call; setDriveRoot passes through here too, so its value is
    // assigned after the one from the settings and wins.
    static std::filesystem::path root = systemSettings().driveRoot;
    return root;
}

bool isDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string decodedOrRefused(std::string_view cp932, std::source_location step) {
    try {
        return cp932ToUtf8(cp932);
    } catch (const std::invalid_argument&) {
        fail(FailureCode::BAD_FILE_NAME, step, "name is not valid CP932");
    }
}

} // namespace

void setDriveRoot(const std::filesystem::path& root) { driveRootSetting() = root; }

const std::filesystem::path& driveRoot() { return driveRootSetting(); }

namespace {

// A program path taken apart: its drive letter (0 for none), whether it starts at the root,
// and its names, decoded to UTF-8.
struct ProgramPath {
    char letter = 0;
    bool fromRoot = false;
    std::vector<std::string> components;
};

ProgramPath parsed(std::string_view cp932Path, std::source_location step) {
    // Counted in CP932 bytes, before decoding: a two-byte kanji takes three bytes in UTF-8, so the
    // decoded text may be longer than 260.
    if (cp932Path.size() > MAX_PATH_BYTES) fail(FailureCode::BAD_FILE_NAME, step, "path longer than 260 bytes");
    if (cp932Path.empty()) fail(FailureCode::BAD_FILE_NAME, step, "empty path");
    // Decoding first: only a real backslash character separates, never a trail byte.
    std::string utf8 = decodedOrRefused(cp932Path, step);

    ProgramPath path;
    std::string_view rest = utf8;
    if (rest.size() >= 2 && isDriveLetter(rest[0]) && rest[1] == ':') {
        path.letter = rest[0];
        rest.remove_prefix(2);
    } else if (!rest.empty() && (rest[0] == '\\' || rest[0] == '/')) {
        path.fromRoot = true;
    }
    size_t start = 0;
    // For "Q:\mjtn\7.dat" the rest is "\mjtn\7.dat": the empty piece before the first backslash is
    // dropped, leaving "mjtn" and "7.dat". Doubled and trailing separators vanish the same way.
    while (start <= rest.size()) {
        size_t end = rest.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = rest.size();
        std::string_view component = rest.substr(start, end - start);
        if (!component.empty()) path.components.emplace_back(component);
        start = end + 1;
    }
    return path;
}

// With a root, drive letter L is its folder l (Linux; a test's or a UNC root on Windows);
// without one the letter is the system's own drive ("Q:\\", Windows).
std::filesystem::path driveFolderOf(char letter) {
    if (driveRoot().empty()) return pathFromUtf8(std::string(1, static_cast<char>(letter & ~0x20)) + ":\\");
    return driveRoot() / std::string(1, static_cast<char>(letter | 0x20));
}

std::filesystem::path mapped(std::string_view cp932Path, bool checkDrive, std::source_location step) {
    const ProgramPath path = parsed(cp932Path, step);
    std::filesystem::path native;
    if (path.letter != 0) {
        native = driveFolderOf(path.letter);
        std::error_code error;
        if (checkDrive && !std::filesystem::is_directory(native, error))
            fail(FailureCode::DRIVE_NOT_READY, step, "drive " + std::string(1, path.letter) + ": has no folder " + utf8Of(native));
    } else if (path.fromRoot) {
        native = "/";
    }
    for (const std::string& component : path.components) native /= pathFromUtf8(component);
    return native;
}

} // namespace

std::filesystem::path nativePath(std::string_view cp932Path, std::source_location step) {
    return mapped(cp932Path, true, step);
}

std::filesystem::path nativePathOnDrive(std::string_view cp932Path, std::source_location step) {
    return mapped(cp932Path, false, step);
}

bool driveMissing(std::string_view cp932Path) {
    // Raw bytes suffice here, since neither an ASCII letter nor ':' can be half of a double-byte
    // CP932 character.
    if (cp932Path.size() < 2 || !isDriveLetter(cp932Path[0]) || cp932Path[1] != ':') return false;
    std::error_code error;
    return !std::filesystem::is_directory(driveFolderOf(cp932Path[0]), error);
}

void checkDriveThere(char letter, std::source_location step) {
    if (!isDriveLetter(letter)) fail(FailureCode::BAD_FILE_NAME, step, "not a drive letter A to Z");
    const std::string drive = "drive " + std::string(1, static_cast<char>(letter & ~0x20)) + ":";
    const std::filesystem::path folder = driveFolderOf(letter);
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        // Without a root the folder is the system's drive itself: its letter says it all.
        if (driveRoot().empty()) fail(FailureCode::DRIVE_NOT_READY, step, drive + " is not there or not ready");
        fail(FailureCode::DRIVE_NOT_READY, step, drive + " has no folder " + utf8Of(folder));
    }
    if (mountPointNotMounted(folder))
        fail(FailureCode::DRIVE_NOT_READY, step, drive + " the share is not mounted on " + utf8Of(folder));
}

std::optional<PathOnDrive> splitOnDrive(std::string_view cp932Path, std::source_location step) {
    ProgramPath path = parsed(cp932Path, step);
    if (path.letter == 0) return std::nullopt;
    for (const std::string& component : path.components)
        if (component == "..") fail(FailureCode::BAD_FILE_NAME, step, "\"..\" in a path on a drive");
    return PathOnDrive{driveFolderOf(path.letter), std::move(path.components)};
}

void checkNameStaysInFolder(std::string_view cp932Name, std::source_location step) {
    std::string utf8 = decodedOrRefused(cp932Name, step);
    for (unsigned char c : utf8) {
        if (c < 0x20 || c == 0x7F) fail(FailureCode::BAD_FILE_NAME, step, "control character in a name");
        if (c == '\\' || c == '/' || c == ':') fail(FailureCode::BAD_FILE_NAME, step, "separator in a name: " + utf8);
    }
    if (utf8 == "..") fail(FailureCode::BAD_FILE_NAME, step, "\"..\" as a name");
    if (isDeviceName(utf8)) fail(FailureCode::BAD_FILE_NAME, step, "a device's name: " + utf8);
}

} // namespace mojitan
