/*
 * The tests write a settings text to a file in a temporary folder, read it with readSettings and
 * check either the resulting values or the wording of the SettingsError. Environment variables
 * come from the map environment_ through a lookup function, so the real environment of the test
 * process plays no part. What a test puts in that map stays for its later reads, and the file
 * keeps its text until the next write, so the order of steps within a test matters.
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
        // The process id keeps test programs that run at the same time out of each other's folder.
        folder_ = std::filesystem::temp_directory_path() / ("mojitan-settings-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
    }
    // remove_all deletes a symbolic link itself and does not follow it, so the dangling link of
    // one test goes too.
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::filesystem::path write(const std::string& text) {
        // The stream is a temporary that closes at the end of this statement, so the text is in
        // the file before the path is returned. Each call replaces the earlier text.
        std::ofstream(file()) << text;
        return file();
    }
    // The name matters: the tests look for "mojitan.conf:" and a line number in the messages.
    std::filesystem::path file() const { return folder_ / "mojitan.conf"; }

    Settings read(const std::filesystem::path& path, bool required = false) {
        return readSettings(
            path,
            [this](const char* name) -> const char* {
                // find() does not add the missing name, as operator[] would. A null pointer means
                // not set, as with getenv; the text returned belongs to the map and lasts until
                // the map is changed.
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
    // The letter and the number are left empty, not zero, so a caller can tell "not given" from a
    // value.
    EXPECT_FALSE(settings.driveLetter);
    EXPECT_FALSE(settings.pcNumber);
    EXPECT_EQ(settings.judging, Judging::Part);
    EXPECT_FALSE(settings.trail);
    EXPECT_FALSE(settings.fullscreen);
}

TEST_F(SettingsFile, TheShippedFileIsAllCommentsAndChangesNothing) {
    // These are the results of an absent file, so a line of the shipped file that lost its comment
    // sign and set something else would fail here.
    Settings settings = read(std::filesystem::path(MOJITAN_SOURCE_DIR) / "setup/mojitan.conf");
    EXPECT_EQ(settings.driveRoot, std::filesystem::path(MOJITAN_DRIVE_ROOT_DEFAULT));
    EXPECT_FALSE(settings.driveLetter);
    EXPECT_FALSE(settings.pcNumber);
    EXPECT_EQ(settings.judging, Judging::Part);
    EXPECT_FALSE(settings.trail);
    EXPECT_FALSE(settings.fullscreen);
}

// The two switches, in the file and from the environment over it.
TEST_F(SettingsFile, TrailAndFullscreenAreOnOrOff) {
    // The last two columns are the expected trail and fullscreen. In the fourth row the file turns
    // both on, the environment turns fullscreen off, and the empty MOJITAN_TRAIL counts as not
    // set, so trail stays on.
    const struct {
        const char* text;
        std::map<std::string, std::string> environment;
        bool trail, fullscreen;
    } cases[] = {
        {"trail = on\n", {}, true, false},
        {"fullscreen = on\ntrail = off\n", {}, false, true},
        {"trail = on\nfullscreen = on\n", {{"MOJITAN_TRAIL", "off"}}, false, true},
        {"trail = on\nfullscreen = on\n", {{"MOJITAN_FULLSCREEN", "off"}, {"MOJITAN_TRAIL", ""}}, true, false},
        {"", {{"MOJITAN_TRAIL", "on"}, {"MOJITAN_FULLSCREEN", "on"}}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The whole map is replaced, so no variable of one case reaches the next.
        environment_ = c.environment;
        const Settings settings = read(write(c.text));
        EXPECT_EQ(settings.trail, c.trail);
        EXPECT_EQ(settings.fullscreen, c.fullscreen);
    }
    // The file is empty here, so the refusal can only come from the variable, and the message has
    // to name it.
    for (const auto& [name, value] : {std::pair{"MOJITAN_TRAIL", "yes"}, std::pair{"MOJITAN_FULLSCREEN", "1"}}) {
        environment_ = {{name, value}};
        try {
            read(write(""));
            ADD_FAILURE() << name << " accepted";
        } catch (const SettingsError& error) {
            EXPECT_NE(std::string(error.what()).find(std::string(name) + " must be on or off"), std::string::npos)
                << error.what();
        }
    }
}

TEST_F(SettingsFile, EveryKeyIsRead) {
    // Blanks around keys and values are dropped, as is the CR, and "pc=7" needs none. The drive
    // letter comes back as a capital.
    Settings settings = read(write("# a PC of room 2\n\n  drive_root = /srv/class  \r\ndrive = q\npc=7\njudging = strict\n"));
    EXPECT_EQ(settings.driveRoot, std::filesystem::path("/srv/class"));
    EXPECT_EQ(settings.driveLetter, 'Q');
    EXPECT_EQ(settings.pcNumber, 7);
    EXPECT_EQ(settings.judging, Judging::Strict);
}

// What editors and people leave in a file: a byte order mark, CR line ends, comments after a
// value; a '#' inside a value stays part of it.
TEST_F(SettingsFile, ABomCrLineEndsAndCommentsAfterAValueAreRead) {
    // A null root marks a text that must be refused. The mark EF BB BF is a literal of its own
    // because the d of "drive_root" is a hex digit and would be taken into the last escape. A '#'
    // starts a comment at the start of a line or after a blank or tab, so "9 #" gives 9 while
    // "7#8" stays whole.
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
    // This is the root of the refused case without its pc line, which shows that the '#' in the
    // path was not the cause there.
    EXPECT_EQ(read(write("drive_root = /mnt/room#2\n")).driveRoot, std::filesystem::path("/mnt/room#2"));
}

// A file MOJITAN_CONFIG names must be there: a missing one or a link to nothing is refused,
// where the system's own file may be missing.
TEST_F(SettingsFile, ANamedFileThatIsMissingOrALinkToNothingIsRefused) {
    // The same absent path is accepted here and refused below; only the required flag differs.
    EXPECT_NO_THROW(read(folder_ / "absent.conf"));
    try {
        read(folder_ / "absent.conf", true);
        ADD_FAILURE() << "accepted";
    } catch (const SettingsError& error) {
        EXPECT_NE(std::string(error.what()).find("absent.conf: no such file"), std::string::npos) << error.what();
    }
    // A link can be made without its target. Following it would report a missing file, so the
    // reader has to look at the link itself to give the other message.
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
    // Both values differ from those in the file, so the result shows which source won.
    environment_ = {{"MOJITAN_DRIVE_ROOT", "/tmp/drives"}, {"MOJITAN_JUDGING", "part"}};
    Settings settings = read(write("drive_root = /srv/class\njudging = strict\n"));
    EXPECT_EQ(settings.driveRoot, std::filesystem::path("/tmp/drives"));
    EXPECT_EQ(settings.judging, Judging::Part);

    environment_ = {{"MOJITAN_DRIVE_ROOT", ""}, {"MOJITAN_JUDGING", ""}};  // empty: not set
    // The file still holds the text written above, so its values show through once the variables
    // are empty.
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
        {"pc = 3333333333\n", "pc must be a number 1-40"},
        {"drive = QQ\n", "drive must be one letter A-Z"},
        {"drive = 1\n", "drive must be one letter A-Z"},
        {"# ok\njudging = lenient\n", "mojitan.conf:2: judging must be part or strict"},
        {"trail = yes\n", "mojitan.conf:1: trail must be on or off"},
        {"fullscreen = On\n", "fullscreen must be on or off"},
        {"trail = on\ntrail = off\n", "mojitan.conf:2: \"trail\" is set twice"},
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
        // The length 17 reaches just past the NUL: 7 characters for the first line, 9 for "drive =
        // Q" and the NUL. Without a length the string would stop before it.
        read(write(std::string("pc = 7\ndrive = Q\0\n", 17)));
        ADD_FAILURE() << "a NUL accepted";
    } catch (const SettingsError& error) {
        EXPECT_NE(std::string(error.what()).find("mojitan.conf:2: a NUL byte: not a text line (save the file as UTF-8)"),
                  std::string::npos)
            << error.what();
    }
    environment_ = {{"MOJITAN_JUDGING", "Strict"}};
    EXPECT_THROW(read(write("")), SettingsError);
}

// UTF-16 in either byte order with its mark, as Notepad saves "Unicode" and "Unicode big
// endian": the same settings as the UTF-8 file; a supplementary character by its surrogates.
TEST_F(SettingsFile, Utf16WithItsByteOrderMarkIsReadAsUtf8Is) {
    // The character U+20BB7 does not fit one 16-bit unit and is stored as the pair D842 DFB7,
    // which the reader has to join into one character again.
    const std::u16string text = u"# 2年1組\r\ndrive_root = /srv/教室\U00020BB7\r\ndrive = q\r\npc = 7\r\n";
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big endian" : "little endian");
        // The mark is U+FEFF in the byte order of the file, so its first two bytes tell the reader
        // which order follows.
        std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (char16_t unit : text) {
            const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
            // For 'd', 0x0064, big endian gives 00 64 and little endian 64 00. The braces build a
            // string of exactly two characters, so the zero byte is kept.
            bytes += bigEndian ? std::string{high, low} : std::string{low, high};
        }
        const Settings settings = read(write(bytes));
        EXPECT_EQ(settings.driveRoot, std::filesystem::path(u8"/srv/教室\U00020BB7"));
        EXPECT_EQ(settings.driveLetter, 'Q');
        EXPECT_EQ(settings.pcNumber, 7);
    }
    // The lengths are given because the texts contain zero bytes. The first has 15 bytes, so its
    // last unit lacks a half. In the second, D800 is followed by a line end where its partner
    // should be. The '7' stands in a literal of its own because "\07" would be read as one octal
    // escape.
    const struct {
        std::string bytes;
        const char* message;
    } refused[] = {
        {std::string("\xFF\xFEp\0c\0 \0=\0 \0" "7\0\n", 15), "mojitan.conf:1: UTF-16 text that ends in half a character"},
        {std::string("\xFF\xFE#\0\n\0\x00\xD8\n\0", 10), "mojitan.conf:2: not UTF-16 text (a lone surrogate)"},
        {std::string("\xFF\xFEp\0c\0=\0" "7\0\0\0\n\0", 14), "mojitan.conf:1: a NUL byte"},
        // UTF-16 without its mark is no text of this reader.
        {std::string("p\0c\0=\0" "7\0\n\0", 10), "mojitan.conf:1: a NUL byte: not a text line (save the file as UTF-8)"},
        {"\xEF\xBB\xBF" "pc = 7\ndrive_root = /srv/\xB6\xB3\n", "mojitan.conf:2: not UTF-8 text, although it starts"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.message);
        try {
            read(write(c.bytes));
            ADD_FAILURE() << "accepted";
        } catch (const SettingsError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
    // Without a mark, bytes that are not UTF-8 are this system's: on Linux a path of bytes.
    EXPECT_EQ(read(write("drive_root = /srv/\xB6\xB3\n")).driveRoot, std::filesystem::path("/srv/\xB6\xB3"));
}

// A program says which keys it uses: a value of another key that cannot be taken is kept
// aside with its file and line and the key left at its default; what concerns the whole file
// still stops every program.
TEST_F(SettingsFile, AValueOfAKeyTheProgramDoesNotUseIsOnlyNoted) {
    const SettingKeys drive{SettingKey::DRIVE_ROOT, SettingKey::DRIVE};
    const std::filesystem::path file = write("judging = nonsense\npc = 41\ndrive = q\n");
    // read() passes no set of keys, and then the bad values in this file stop it. The direct call
    // below names the two keys that are used.
    EXPECT_THROW(read(file), SettingsError);
    environment_ = {{"MOJITAN_JUDGING", "lenient"}};
    const Settings settings = readSettings(
        file, [this](const char* name) -> const char* {
            auto found = environment_.find(name);
            return found == environment_.end() ? nullptr : found->second.c_str();
        },
        false, drive);
    EXPECT_EQ(settings.driveLetter, 'Q');
    EXPECT_FALSE(settings.pcNumber);
    EXPECT_EQ(settings.judging, Judging::Part);
    // The refusals come in reading order: the two lines of the file, then the environment. JUDGING
    // is there twice because each source had its own bad value.
    ASSERT_EQ(settings.refused.size(), 3u);
    EXPECT_EQ(settings.refused[0].key, SettingKey::JUDGING);
    EXPECT_NE(settings.refused[0].message.find("mojitan.conf:1: judging must be part or strict"), std::string::npos);
    EXPECT_EQ(settings.refused[1].key, SettingKey::PC);
    EXPECT_NE(settings.refused[1].message.find("mojitan.conf:2: pc must be a number 1-40"), std::string::npos);
    EXPECT_EQ(settings.refused[2].key, SettingKey::JUDGING);
    EXPECT_NE(settings.refused[2].message.find("MOJITAN_JUDGING"), std::string::npos);
    // An unknown key, a line without '=' and a key set twice are refused even when the program
    // uses no key at all.
    for (const char* whole : {"drives = Q\n", "pc 7\n", "drive = Q\ndrive = R\n"})
        EXPECT_THROW(readSettings(write(whole), [](const char*) -> const char* { return nullptr; }, false, SettingKeys{}),
                     SettingsError)
            << whole;
    // DRIVE is among the keys in use here, so its bad value is an error and not a note.
    EXPECT_THROW(readSettings(write("drive = QQ\n"), [](const char*) -> const char* { return nullptr; }, false, drive),
                 SettingsError);
}

TEST_F(SettingsFile, OnlyARegularFileIsRead) {
    // A FIFO would block a plain open for ever, and a folder is no settings file.
    std::filesystem::path fifo = folder_ / "fifo.conf";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_THROW(read(fifo), SettingsError);
    EXPECT_THROW(read(folder_), SettingsError);
    // These 71680 bytes would be one long comment line, which is valid in a short file, so only
    // the size can be the reason for refusing it.
    EXPECT_THROW(read(write(std::string(70 * 1024, '#'))), SettingsError);
}

} // namespace
} // namespace mojitan
