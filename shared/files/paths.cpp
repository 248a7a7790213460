#include "shared/files/paths.h"

#include <stdexcept>
#include <string>

#include "shared/files/cp932.h"
#include "shared/files/failure.h"
#include "shared/settings/settings.h"

namespace mojitan {

namespace {

constexpr size_t MAX_PATH_BYTES = 260;

// The PC's settings name the root (the configuration file, MOJITAN_DRIVE_ROOT over it), so
// that one machine can run both programs on a folder of its own (make run, make teacher) or
// on a mounted share.
std::filesystem::path& driveRootSetting() {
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

std::filesystem::path mapped(std::string_view cp932Path, bool checkDrive, std::source_location step) {
    if (cp932Path.size() > MAX_PATH_BYTES) fail(FailureCode::BAD_FILE_NAME, step, "path longer than 260 bytes");
    if (cp932Path.empty()) fail(FailureCode::BAD_FILE_NAME, step, "empty path");
    // Decoding first: only a real backslash character separates, never a trail byte.
    std::string utf8 = decodedOrRefused(cp932Path, step);

    std::filesystem::path native;
    std::string_view rest = utf8;
    if (rest.size() >= 2 && isDriveLetter(rest[0]) && rest[1] == ':') {
        char letter = static_cast<char>(rest[0] | 0x20);
        native = driveRoot() / std::string(1, letter);
        std::error_code error;
        if (checkDrive && !std::filesystem::is_directory(native, error))
            fail(FailureCode::DRIVE_NOT_READY, step, "drive " + std::string(1, rest[0]) + ": has no folder " + native.string());
        rest.remove_prefix(2);
    } else if (!rest.empty() && (rest[0] == '\\' || rest[0] == '/')) {
        native = "/";
    }

    size_t start = 0;
    while (start <= rest.size()) {
        size_t end = rest.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = rest.size();
        std::string_view component = rest.substr(start, end - start);
        if (!component.empty()) native /= std::string(component);
        start = end + 1;
    }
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
    if (cp932Path.size() < 2 || !isDriveLetter(cp932Path[0]) || cp932Path[1] != ':') return false;
    std::error_code error;
    return !std::filesystem::is_directory(driveRoot() / std::string(1, static_cast<char>(cp932Path[0] | 0x20)), error);
}

void checkNameStaysInFolder(std::string_view cp932Name, std::source_location step) {
    std::string utf8 = decodedOrRefused(cp932Name, step);
    for (unsigned char c : utf8) {
        if (c < 0x20 || c == 0x7F) fail(FailureCode::BAD_FILE_NAME, step, "control character in a name");
        if (c == '\\' || c == '/' || c == ':') fail(FailureCode::BAD_FILE_NAME, step, "separator in a name: " + utf8);
    }
    if (utf8 == "..") fail(FailureCode::BAD_FILE_NAME, step, "\"..\" as a name");
}

} // namespace mojitan
