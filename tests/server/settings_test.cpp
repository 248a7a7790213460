// The settings file and the keys file: what they take and what stops the server at start-up.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sys/stat.h>

#include "server/class_keys.h"
#include "server/server_settings.h"
#include "tests/support/temp_folder.h"

namespace mojitan::server {
namespace {

using mojitan::testing::TempFolder;

// The text has the forms of a hand-edited file: a comment line, a comment after a value, a CRLF
// line end and a capital drive letter, which comes back in lower case.
TEST(ServerSettingsTest, ReadsEveryKey) {
    TempFolder temp;
    const auto file = temp.write("server.conf",
                                 "# comment\n"
                                 "share_root = /srv/share   # the class share\r\n"
                                 "classes = q R s\n"
                                 "listen = 0.0.0.0\n"
                                 "port = 8443\n"
                                 "tls_certificate = /etc/ssl/school.pem\n"
                                 "tls_key = /etc/ssl/private/school.key\n"
                                 "public_url = https://mojitan.school.example:8443/\n"
                                 "threads = 64\nconnections = 500\nconnections_per_client = 8\n"
                                 "request_seconds = 20\nkeep_alive_seconds = 3\n");
    const ServerSettings settings = readServerSettings(file);
    EXPECT_EQ(settings.shareRoot, "/srv/share");
    EXPECT_EQ(settings.classes, (std::vector<char>{'q', 'r', 's'}));
    EXPECT_EQ(settings.listenAddress, "0.0.0.0");
    EXPECT_EQ(settings.port, 8443);
    EXPECT_TRUE(settings.tls());
    // The slash that ends public_url is dropped, so a path starting with a slash can be appended.
    EXPECT_EQ(settings.baseUrl(), "https://mojitan.school.example:8443");
    EXPECT_EQ(settings.threads, 64);
    EXPECT_EQ(settings.connections, 500);
    EXPECT_EQ(settings.connectionsPerClient, 8);
    EXPECT_EQ(settings.requestSeconds, 20);
    EXPECT_EQ(settings.keepAliveSeconds, 3);

    // The defaults: loopback, plain HTTP, links from the address.
    const ServerSettings defaults = readServerSettings(temp.write("empty.conf", ""));
    EXPECT_EQ(defaults.listenAddress, "127.0.0.1");
    EXPECT_FALSE(defaults.tls());
    EXPECT_EQ(defaults.baseUrl(), "http://127.0.0.1:8080");
}

TEST(ServerSettingsTest, RefusesWhatItDoesNotUnderstand) {
    TempFolder temp;
    // Each text is paired with a fragment of the message it must cause, so a file refused for a
    // different reason fails the test too.
    const std::pair<const char*, const char*> cases[] = {
        {"colour = blue\n", "unknown setting"},
        {"port = 8080\nport = 8081\n", "set twice"},
        {"port = 99999\n", "port must be"},
        {"classes = q qq\n", "drive letters"},
        {"classes = q q\n", "named twice"},
        {"share_root = relative/folder\n", "absolute"},
        {"tls_certificate = /etc/ssl/a.pem\n", "go together"},
        {"listen = 0.0.0.0\n", "needs tls_certificate"},
        {"just a line\n", "key = value"},
        {"public_url = ftp://x\n", "public_url"},
    };
    for (const auto& [text, reason] : cases) {
        try {
            readServerSettings(temp.write("bad.conf", text));
            // Reached only when the file was accepted. The failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << "taken: " << text;
        } catch (const ServerSettingsError& error) {
            EXPECT_NE(std::string(error.what()).find(reason), std::string::npos) << text << ": " << error.what();
        }
    }
    // Plain HTTP off loopback only when the file says so.
    EXPECT_NO_THROW(readServerSettings(temp.write("plain.conf", "listen = 0.0.0.0\nplain_http = yes\n")));
    // A missing file is an error here, while the empty file in the test above gives the defaults.
    EXPECT_THROW(readServerSettings(temp.path() / "missing.conf"), ServerSettingsError);
}

TEST(ClassKeysTest, KeysAreMadeOnceAndKept) {
    TempFolder temp;
    const auto file = temp.path() / "keys.conf";
    // The return value lists the classes that got new keys, not all those asked for. The first
    // result is kept in a map to compare with after later calls.
    EXPECT_EQ(addMissingKeys(file, {'q', 'r'}), (std::vector<char>{'q', 'r'}));
    const auto first = readClassKeys(file);
    ASSERT_EQ(first.size(), 2u);
    std::set<std::string> all;
    for (const auto& [letter, keys] : first) {
        for (const std::string& key : {keys.pupil, keys.teacher}) {
            // A character of this 64-letter alphabet holds 6 bits, so 256 bits need 43: the first
            // 42 hold 252 and the last holds the other 4.
            EXPECT_EQ(key.size(), 43u);  // 32 random bytes
            EXPECT_EQ(key.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
                      std::string::npos);
            all.insert(key);
        }
    }
    // The set drops duplicates, so a size of 4 proves that pupil and teacher keys differ within a
    // class and between classes.
    EXPECT_EQ(all.size(), 4u);
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    // The mask removes the file type bits. 0640 lets the owner read and write and the group read,
    // and gives others nothing.
    EXPECT_EQ(status.st_mode & 0777, 0640u);

    // A class added later gets keys; the others keep theirs (their links stay good).
    EXPECT_EQ(addMissingKeys(file, {'q', 'r', 's'}), (std::vector<char>{'s'}));
    const auto second = readClassKeys(file);
    EXPECT_EQ(second.at('q').pupil, first.at('q').pupil);
    EXPECT_EQ(second.at('r').teacher, first.at('r').teacher);
    EXPECT_TRUE(addMissingKeys(file, {'q', 's'}).empty());

    // A key has a role only in its own class: R's teacher key is nobody in Q. An empty key matches
    // nothing, and neither does a key cut from 43 characters to 42, so a matching beginning is not
    // enough.
    EXPECT_EQ(roleOf(second.at('q'), second.at('q').pupil), Role::Pupil);
    EXPECT_EQ(roleOf(second.at('q'), second.at('q').teacher), Role::Teacher);
    EXPECT_EQ(roleOf(second.at('q'), second.at('r').teacher), Role::None);
    EXPECT_EQ(roleOf(second.at('q'), ""), Role::None);
    EXPECT_EQ(roleOf(second.at('q'), second.at('q').pupil.substr(0, 42)), Role::None);

    // In turn: a key that is too short, a role that does not exist, one key shared by two classes,
    // and a character outside the key alphabet. The last has the 34 characters of the keys in the
    // case before it, so its slash is what sets it apart.
    for (const char* bad : {"q.pupil = short\n", "q.admin = 0123456789012345678901234567890123\n",
                            "q.pupil = 0123456789012345678901234567890123\nr.pupil = 0123456789012345678901234567890123\n",
                            "q.pupil = 01234567890123456789012345678901/3\n"})
        EXPECT_THROW(readClassKeys(temp.write("bad-keys.conf", bad)), ServerSettingsError) << bad;
}

} // namespace
} // namespace mojitan::server
