/*
 * Checks how readSettings turns a small key = value file and a set of environment values into a
 * Settings, and which input it refuses with SettingsError. The fixture keeps the real environment
 * out: every read passes a lookup over a map the test fills, so an empty map means that nothing is
 * set there. Files go to a temporary folder made before each test and removed after it.
 */
#include "shared/settings/settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace mojitan {
namespace {

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's folder.
        folder_ = std::filesystem::temp_directory_path() / ("mojitan-settings-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::filesystem::path write(const std::string& text) {
        // The unnamed stream is closed at the end of this statement, so the text is on disk before
        // the path is returned. Each call replaces the earlier contents.
        std::ofstream(file()) << text;
        return file();
    }
    std::filesystem::path file() const { return folder_ / "mojitan.conf"; }

    Settings read(const std::filesystem::path& path) {
        return readSettings(path, [this](const char* name) -> const char* {
            // A missing name gives nullptr, as getenv does. The pointer for a found name belongs
            // to environment_ and holds only until that entry changes.
            auto found = environment_.find(name);
            return found == environment_.end() ? nullptr : found->second.c_str();
        });
    }

    std::filesystem::path folder_;
    std::map<std::string, std::string> environment_;
};

TEST_F(SettingsFile, AMissingFileIsTodaysBehaviour) {
    Settings settings = read(folder_ / "absent.conf");
    EXPECT_EQ(settings.driveRoot, std::filesystem::path(MOJITAN_DRIVE_ROOT_DEFAULT));
    EXPECT_FALSE(settings.driveLetter);
    EXPECT_FALSE(settings.pcNumber);
    EXPECT_EQ(settings.judging, Judging::Part);
}

TEST_F(SettingsFile, TheShippedFileIsAllCommentsAndChangesNothing) {
    Settings settings = read(std::filesystem::path(MOJITAN_SOURCE_DIR) / "setup/mojitan.conf");
    EXPECT_EQ(settings.driveRoot, std::filesystem::path(MOJITAN_DRIVE_ROOT_DEFAULT));
    EXPECT_FALSE(settings.driveLetter);
    EXPECT_FALSE(settings.pcNumber);
    EXPECT_EQ(settings.judging, Judging::Part);
}

TEST_F(SettingsFile, EveryKeyIsRead) {
    // One text covers the lenient parts of the format: a comment, a blank line, spaces around the
    // line, a CR before the LF, no spaces around "=", and a small q that is read as 'Q'.
    Settings settings = read(write("# a PC of room 2\n\n  drive_root = /srv/class  \r\ndrive = q\npc=7\njudging = strict\n"));
    EXPECT_EQ(settings.driveRoot, std::filesystem::path("/srv/class"));
    EXPECT_EQ(settings.driveLetter, 'Q');
    EXPECT_EQ(settings.pcNumber, 7);
    EXPECT_EQ(settings.judging, Judging::Strict);
}

TEST_F(SettingsFile, TheEnvironmentWinsOverTheFile) {
    environment_ = {{"MOJITAN_DRIVE_ROOT", "/tmp/drives"}, {"MOJITAN_JUDGING", "part"}};
    Settings settings = read(write("drive_root = /srv/class\njudging = strict\n"));
    EXPECT_EQ(settings.driveRoot, std::filesystem::path("/tmp/drives"));
    EXPECT_EQ(settings.judging, Judging::Part);

    environment_ = {{"MOJITAN_DRIVE_ROOT", ""}, {"MOJITAN_JUDGING", ""}};  // empty: not set
    // The file written above is still there, so its values show again once the environment stops
    // hiding them.
    settings = read(file());
    EXPECT_EQ(settings.driveRoot, std::filesystem::path("/srv/class"));
    EXPECT_EQ(settings.judging, Judging::Strict);
}

TEST_F(SettingsFile, AnythingNotUnderstoodIsRefusedWithItsLine) {
    const struct {
        const char* text;
        // Looked for as a part of the error text. Where it starts with "mojitan.conf:2:", the line
        // number is checked too: comment lines count, and a key set twice is reported at its
        // second line.
        const char* message;
    } cases[] = {
        {"pc = 41\n", "mojitan.conf:1: pc must be a number 1-40"},
        {"pc = 0\n", "pc must be a number 1-40"},
        {"pc = 7a\n", "pc must be a number 1-40"},
        {"pc = 007\n", "pc must be a number 1-40"},
        {"drive = QQ\n", "drive must be one letter A-Z"},
        {"drive = 1\n", "drive must be one letter A-Z"},
        {"# ok\njudging = lenient\n", "mojitan.conf:2: judging must be part or strict"},
        {"drive_root = mnt\n", "drive_root must be an absolute folder"},
        {"drives = Q\n", "unknown setting \"drives\""},
        {"pc = 3\npc = 4\n", "mojitan.conf:2: \"pc\" is set twice"},
        {"pc 7\n", "expected key = value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            read(write(c.text));
            // Reached only when nothing was thrown; the loop still goes on to the other cases.
            ADD_FAILURE() << "accepted";
        } catch (const SettingsError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
    // Values from the environment are checked as strictly as those in the file, capitals included.
    // The file is empty, so the refusal can only come from here.
    environment_ = {{"MOJITAN_JUDGING", "Strict"}};
    EXPECT_THROW(read(write("")), SettingsError);
}

TEST_F(SettingsFile, OnlyARegularFileIsRead) {
    // A FIFO would block a plain open for ever, and a folder is no settings file.
    std::filesystem::path fifo = folder_ / "fifo.conf";
    // Must stop the test on failure: a path that does not exist reads as defaults and would not
    // throw.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_THROW(read(fifo), SettingsError);
    EXPECT_THROW(read(folder_), SettingsError);
    // 71680 bytes of "#" are one long comment, which would be accepted if it were short, so the
    // size alone is refused.
    EXPECT_THROW(read(write(std::string(70 * 1024, '#'))), SettingsError);
}

} // namespace
} // namespace mojitan
