// Fuzz target: this PC's settings file. Any bytes as the file (UTF-8, UTF-16 with its mark, or
// the system's code page): reading must end in settings within their ranges or a SettingsError
// naming the file, never another exception; a program that uses only the drive keys reads
// every file the pupil program reads, and more.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_workspace.h"
#include "shared/files/utf8_path.h"
#include "shared/settings/settings.h"

using namespace mojitan;

namespace {

bool inRange(const Settings& settings) {
    if (settings.driveLetter && (*settings.driveLetter < 'A' || *settings.driveLetter > 'Z')) return false;
    if (settings.pcNumber && (*settings.pcNumber < 1 || *settings.pcNumber > 40)) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::writeInput("mojitan.conf", fuzzing::asText(data, size));
    const std::filesystem::path file = fuzzing::workspace() / "mojitan.conf";
    const auto noEnvironment = [](const char*) -> const char* { return nullptr; };
    bool pupilReads = false;
    try {
        const Settings settings = readSettings(file, noEnvironment, true);
        if (!inRange(settings) || !settings.refused.empty()) std::abort();
        pupilReads = true;
    } catch (const SettingsError& error) {
        if (std::string(error.what()).find(utf8Of(file)) != 0) std::abort();  // the file named first
    }
    try {
        const Settings settings =
            readSettings(file, noEnvironment, true, SettingKeys{SettingKey::DRIVE_ROOT, SettingKey::DRIVE});
        if (!inRange(settings)) std::abort();
        for (const RefusedSetting& refused : settings.refused)
            if (refused.key != SettingKey::PC && refused.key != SettingKey::JUDGING) std::abort();
    } catch (const SettingsError&) {
        if (pupilReads) std::abort();
    }
    return 0;
}
