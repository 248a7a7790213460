/*
 * Reads, creates and checks the keys that tell a class's pupils from its teacher. readClassKeys()
 * turns the file into a map by class letter and throws on the first line it does not accept.
 * addMissingKeys() starts from that map, fills the gaps with newKey() and replaces the file in one
 * step, so what it writes must pass the reader again. roleOf() compares a presented key with one
 * class's pair.
 */
#include "server/class_keys.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "server/server_settings.h"

namespace mojitan::server {

namespace {

// 32 bytes become 43 characters in newKey(), which is above SHORTEST_KEY.
constexpr std::size_t KEY_RANDOM_BYTES = 32;
constexpr std::size_t SHORTEST_KEY = 32;

[[noreturn]] void refuse(const std::filesystem::path& file, int line, const std::string& why) {
    throw ServerSettingsError(file.string() + (line > 0 ? ":" + std::to_string(line) : "") + ": " + why);
}

// The same 64 characters as ALPHABET in newKey(). None of them is '#', '=' or a blank, which the
// file's format uses, and none needs escaping in a URL.
bool isKeyCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// Drops '\r' too, so a file with CR LF line ends reads the same. The result points into text and
// is valid only as long as that is.
std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Compared as SHA-256 digests in constant time: the time an answer takes tells nothing of how
// much of a guess was right, nor of the stored key's length.
bool sameKey(std::string_view presented, std::string_view stored) {
    // An empty stored key means that none is set. It must match nothing, not even an empty
    // presented key.
    if (stored.empty()) return false;
    unsigned char a[SHA256_DIGEST_LENGTH], b[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(presented.data()), presented.size(), a);
    SHA256(reinterpret_cast<const unsigned char*>(stored.data()), stored.size(), b);
    return CRYPTO_memcmp(a, b, sizeof a) == 0;
}

} // namespace

std::map<char, ClassKeys> readClassKeys(const std::filesystem::path& file) {
    std::map<char, ClassKeys> keys;
    std::ifstream in(file);
    // A file that cannot be opened gives an empty map, from which addMissingKeys() can start.
    if (!in) return keys;
    std::set<std::string> used;
    std::string raw;
    int line = 0;
    while (std::getline(in, raw)) {
        ++line;
        // The views below point into raw and last until the next getline, so keys are stored as
        // copies.
        std::string_view content = raw;
        if (const std::size_t hash = content.find('#'); hash != std::string_view::npos) content = content.substr(0, hash);
        content = trimmed(content);
        if (content.empty()) continue;
        const std::size_t equals = content.find('=');
        if (equals == std::string_view::npos) refuse(file, line, "expected <letter>.pupil = key or <letter>.teacher = key");
        const std::string_view name = trimmed(content.substr(0, equals));
        const std::string_view key = trimmed(content.substr(equals + 1));
        // "a.pupil" gives letter 'a' and role "pupil". A name too short or without the dot gives
        // '\0', which the range check below refuses.
        const char letter = name.size() > 2 && name[1] == '.' ? name[0] : '\0';
        const std::string_view role = name.size() > 2 ? name.substr(2) : std::string_view{};
        if (letter < 'a' || letter > 'z' || (role != "pupil" && role != "teacher"))
            refuse(file, line, "expected <letter>.pupil = key or <letter>.teacher = key");
        if (key.size() < SHORTEST_KEY || key.size() > 256)
            refuse(file, line, "a key must be 32 to 256 characters");
        for (char c : key)
            if (!isKeyCharacter(c)) refuse(file, line, "a key is made of A-Z a-z 0-9 - _");
        // Covers all classes and both roles, so one key can never stand for two.
        if (!used.insert(std::string(key)).second) refuse(file, line, "a key used twice");
        std::string& slot = role == "pupil" ? keys[letter].pupil : keys[letter].teacher;
        // An accepted key has at least 32 characters, so a slot that is not empty was set by an
        // earlier line.
        if (!slot.empty()) refuse(file, line, std::string(name) + " is set twice");
        slot = std::string(key);
    }
    return keys;
}

std::string newKey() {
    std::array<unsigned char, KEY_RANDOM_BYTES> bytes{};
    std::size_t got = 0;
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal; the loop goes on
    // until the array is full.
    while (got < bytes.size()) {
        const ssize_t n = ::getrandom(bytes.data() + got, bytes.size() - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw std::runtime_error(std::string("no random bytes: ") + std::strerror(errno));
        got += static_cast<std::size_t>(n);
    }
    static constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string key;
    unsigned buffer = 0;
    int bits = 0;
    // Takes six bits at a time from the top. After a first byte 0xFF, 0xFF >> 2 is 63, which gives
    // '_', and two bits wait for the next byte. Older bits stay in buffer, but the mask hides
    // them.
    for (unsigned char byte : bytes) {
        buffer = (buffer << 8) | byte;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            key += ALPHABET[(buffer >> bits) & 0x3F];
        }
    }
    // 256 bits are 42 groups of six and 4 left over; those are shifted up by 2 and give the 43rd
    // character.
    if (bits > 0) key += ALPHABET[(buffer << (6 - bits)) & 0x3F];
    return key;
}

// Returns the letters that got at least one new key; keys already there are kept. A letter listed
// twice is complete the second time and is skipped. Letters must be a to z, or the file could not
// be read back.
std::vector<char> addMissingKeys(const std::filesystem::path& file, const std::vector<char>& classes) {
    std::map<char, ClassKeys> keys = readClassKeys(file);
    std::vector<char> added;
    for (char letter : classes) {
        ClassKeys& entry = keys[letter];
        if (!entry.pupil.empty() && !entry.teacher.empty()) continue;
        if (entry.pupil.empty()) entry.pupil = newKey();
        if (entry.teacher.empty()) entry.teacher = newKey();
        added.push_back(letter);
    }
    // Nothing is missing, so the file is left untouched.
    if (added.empty()) return added;

    std::ostringstream text;
    text << "# Mojitan class server: each class's pupils' and teacher's key. Written by\n"
            "# mojitan-server --generate-keys; keep it readable only by root and the server.\n"
            "# A key removed here is made anew by the next --generate-keys (and its old links stop working).\n";
    // Writes every class read, also those not in classes. An empty key is left out because the
    // reader would refuse its line.
    for (const auto& [letter, entry] : keys) {
        if (!entry.pupil.empty()) text << letter << ".pupil = " << entry.pupil << "\n";
        if (!entry.teacher.empty()) text << letter << ".teacher = " << entry.teacher << "\n";
    }
    const std::string bytes = text.str();

    // Looked up before the rename, while the name still leads to the old file.
    struct stat before {};
    const bool existed = ::stat(file.c_str(), &before) == 0;
    const std::filesystem::path temporary = file.string() + ".new";
    ::unlink(temporary.c_str());
    // O_EXCL insists on a new file, so the unlink above must first clear away what an interrupted
    // run may have left.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0640);
    if (fd < 0) throw std::runtime_error(temporary.string() + ": " + std::strerror(errno));
    bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    // Carries over the old file's group, through which the server may be reading it; -1 leaves the
    // owner as it is.
    if (existed) (void)::fchown(fd, static_cast<uid_t>(-1), before.st_gid);
    (void)::fchmod(fd, 0640);
    // Flushed before the rename, so that after a crash the name does not lead to contents that
    // never reached the disk.
    written = written && ::fsync(fd) == 0;
    ::close(fd);
    // rename() swaps the file in one step: a reader finds either the old keys or the new ones,
    // never half a file.
    if (!written || ::rename(temporary.c_str(), file.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw std::runtime_error(file.string() + ": " + std::strerror(error));
    }
    return added;
}

// A class without keys gives None for anything presented, since sameKey() refuses an empty stored
// key.
Role roleOf(const ClassKeys& keys, std::string_view presented) {
    // Both compared, so the answer takes as long for either role.
    const bool teacher = sameKey(presented, keys.teacher);
    const bool pupil = sameKey(presented, keys.pupil);
    if (teacher) return Role::Teacher;
    if (pupil) return Role::Pupil;
    return Role::None;
}

} // namespace mojitan::server
