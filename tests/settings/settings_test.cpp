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
        folder_ = std::filesystem::temp_directory_path() / ("mojitan-settings-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::filesystem::path write(const std::string& text) {
        std::ofstream(file()) << text;
        return file();
    }
    std::filesystem::path file() const { return folder_ / "mojitan.conf"; }

    Settings read(const std::filesystem::path& path, bool required = false) {
        return readSettings(
            path,
            [this](const char* name) -> const char* {
                auto found = environment_.find(name);
                return found == environment_.end() ? nullptr : found->second.c_str();
            },
            required);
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
    Settings settings = read(write("# a PC of room 2\n\n  drive_root = /srv/class  \r\ndrive = q\npc=7\njudging = strict\n"));
    EXPECT_EQ(settings.driveRoot, std::filesystem::path("/srv/class"));
    EXPECT_EQ(settings.driveLetter, 'Q');
    EXPECT_EQ(settings.pcNumber, 7);
    EXPECT_EQ(settings.judging, Judging::Strict);
}

// What editors and people leave in a file: a byte order mark, CR line ends, comments after a
// value; a '#' inside a value stays part of it.
TEST_F(SettingsFile, ABomCrLineEndsAndCommentsAfterAValueAreRead) {
    const struct {
        const char* text;
        const char* root;
        int pc;
    } cases[] = {
        {"\xEF\xBB\xBF" "drive_root = /srv/a\npc = 3\n", "/srv/a", 3},
        {"drive_root = /srv/b\rpc = 4\r", "/srv/b", 4},
        {"drive_root = /srv/c\r\n\r\npc = 5", "/srv/c", 5},
        {"drive_root = /srv/d  # the class share\npc = 6\t# front row\n", "/srv/d", 6},
        {"drive_root = /mnt/room#2\npc = 7#8\n", nullptr, 0},  // pc "7#8" is no number: refused below
        {"#drive_root = /srv/e\npc = 9 #\n", MOJITAN_DRIVE_ROOT_DEFAULT, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.root == nullptr) {
            EXPECT_THROW(read(write(c.text)), SettingsError);
            continue;
        }
        const Settings settings = read(write(c.text));
        EXPECT_EQ(settings.driveRoot, std::filesystem::path(c.root));
        EXPECT_EQ(settings.pcNumber, c.pc);
    }
    EXPECT_EQ(read(write("drive_root = /mnt/room#2\n")).driveRoot, std::filesystem::path("/mnt/room#2"));
}

// A file MOJITAN_CONFIG names must be there: a missing one or a link to nothing is refused,
// where the system's own file may be missing.
TEST_F(SettingsFile, ANamedFileThatIsMissingOrALinkToNothingIsRefused) {
    EXPECT_NO_THROW(read(folder_ / "absent.conf"));
    try {
        read(folder_ / "absent.conf", true);
        ADD_FAILURE() << "accepted";
    } catch (const SettingsError& error) {
        EXPECT_NE(std::string(error.what()).find("absent.conf: no such file"), std::string::npos) << error.what();
    }
    std::filesystem::create_symlink(folder_ / "gone.conf", folder_ / "dangling.conf");
    try {
        read(folder_ / "dangling.conf", true);
        ADD_FAILURE() << "accepted";
    } catch (const SettingsError& error) {
        EXPECT_NE(std::string(error.what()).find("a link to a file that is not there"), std::string::npos) << error.what();
    }
    EXPECT_EQ(read(write("pc = 2\n"), true).pcNumber, 2);
}

TEST_F(SettingsFile, TheEnvironmentWinsOverTheFile) {
    environment_ = {{"MOJITAN_DRIVE_ROOT", "/tmp/drives"}, {"MOJITAN_JUDGING", "part"}};
    Settings settings = read(write("drive_root = /srv/class\njudging = strict\n"));
    EXPECT_EQ(settings.driveRoot, std::filesystem::path("/tmp/drives"));
    EXPECT_EQ(settings.judging, Judging::Part);

    environment_ = {{"MOJITAN_DRIVE_ROOT", ""}, {"MOJITAN_JUDGING", ""}};  // empty: not set
    settings = read(file());
    EXPECT_EQ(settings.driveRoot, std::filesystem::path("/srv/class"));
    EXPECT_EQ(settings.judging, Judging::Strict);
}

TEST_F(SettingsFile, AnythingNotUnderstoodIsRefusedWithItsLine) {
    const struct {
        const char* text;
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
        {"pc = 7\n\xEF\xBB\xBF" "drive = Q\n", "mojitan.conf:2: unknown setting"},  // a mark only at the start
        {"# ok\r# ok\rpc = 41\r", "mojitan.conf:3: pc must be a number 1-40"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            read(write(c.text));
            ADD_FAILURE() << "accepted";
        } catch (const SettingsError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
    try {
        read(write(std::string("pc = 7\ndrive = Q\0\n", 17)));
        ADD_FAILURE() << "a NUL accepted";
    } catch (const SettingsError& error) {
        EXPECT_NE(std::string(error.what()).find("mojitan.conf:2: a NUL byte"), std::string::npos) << error.what();
    }
    environment_ = {{"MOJITAN_JUDGING", "Strict"}};
    EXPECT_THROW(read(write("")), SettingsError);
}

TEST_F(SettingsFile, OnlyARegularFileIsRead) {
    // A FIFO would block a plain open for ever, and a folder is no settings file.
    std::filesystem::path fifo = folder_ / "fifo.conf";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_THROW(read(fifo), SettingsError);
    EXPECT_THROW(read(folder_), SettingsError);
    EXPECT_THROW(read(write(std::string(70 * 1024, '#'))), SettingsError);
}

} // namespace
} // namespace mojitan
