// This PC's settings on Windows: the file is %ProgramData%\Mojitan\mojitan.conf, the drive
// letters are the system's own unless drive_root names a folder (a UNC share too), and a
// device name or a folder where the file belongs is refused, as a FIFO is on Linux.

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "shared/files/utf8_path.h"
#include "shared/settings/settings.h"
#include "shared/settings/settings_file.h"
#include "tests/support/temp_folder.h"

namespace mojitan {
namespace {

namespace fs = std::filesystem;

Settings readWith(const fs::path& file, const std::map<std::string, std::string>& environment = {}) {
    return readSettings(
        file,
        [&](const char* name) -> const char* {
            const auto found = environment.find(name);
            return found == environment.end() ? nullptr : found->second.c_str();
        },
        false);
}

TEST(WindowsSettings, TheSystemsFileLiesInProgramDataAndWithoutARootTheLettersAreTheSystems) {
    wchar_t programData[MAX_PATH];
    ASSERT_GT(::GetEnvironmentVariableW(L"ProgramData", programData, MAX_PATH), 0u);
    EXPECT_EQ(systemSettingsFile(), fs::path(programData) / L"Mojitan" / L"mojitan.conf");
    testing::TempFolder folder;
    EXPECT_TRUE(readWith(folder.path() / L"absent.conf").driveRoot.empty());
}

TEST(WindowsSettings, ADriveRootIsAWindowsFolderOrAUncShare) {
    testing::TempFolder folder;
    struct Case {
        const char* root;
        bool taken;
    };
    const Case cases[] = {{"C:\\drives", true},        {"\\\\server\\class", true}, {"/mnt", false},
                          {"drives", false},           {"Q:", false},               {"C:\\教室\\ドライブ", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root);
        const fs::path file = folder.write("mojitan.conf", std::string("drive_root = ") + c.root + "\r\ndrive = Q\r\npc = 7\r\n");
        if (c.taken) {
            Settings settings;
            ASSERT_NO_THROW(settings = readWith(file));
            EXPECT_EQ(utf8Of(settings.driveRoot), c.root);
            EXPECT_EQ(settings.pcNumber, 7);
        } else {
            EXPECT_THROW(readWith(file), SettingsError) << c.root;
        }
    }
    const fs::path file = folder.write("mojitan.conf", "drive = Q\r\n");
    EXPECT_EQ(utf8Of(readWith(file, {{"MOJITAN_DRIVE_ROOT", "\\\\server\\class"}}).driveRoot), "\\\\server\\class");
}

// Also what a file named on a command line is taken as: from a root, or from the caller's folder.
TEST(WindowsSettings, PathsFromARootAreADrivesRootOrAUncShare) {
    struct Case {
        const char* text;
        bool fromRoot;
    };
    const Case cases[] = {{"C:\\mjtn", true}, {"c:/mjtn", true},   {"\\\\server\\class", true}, {"//server/class", true},
                          {"\\mjtn", false},  {"C:mjtn", false},   {"mjtn\\7.dat", false},         {"", false}};
    for (const Case& c : cases) EXPECT_EQ(startsFromARoot(c.text), c.fromRoot) << c.text;
}

TEST(WindowsSettings, OnlyAFileOfTheDiskIsRead) {
    testing::TempFolder folder;
    EXPECT_THROW(readWith(L"NUL"), SettingsError);
    EXPECT_THROW(readWith(L"CON"), SettingsError);
    EXPECT_THROW(readWith(folder.path()), SettingsError);
}

} // namespace
} // namespace mojitan
