#pragma once
// Each class's two keys: the pupils' key writes the class's records and log lines, the
// teacher's key also reads them. Kept apart from the settings in their own file
// (/etc/mojitan/server-keys.conf, readable only by root and the server's account), one line
// per key:
//
//   q.pupil   = 6Jx0…   (43 characters: 32 random bytes, URL-safe base64 without padding)
//   q.teacher = Qp3v…
//
// The links carry a key in their fragment, which a browser never sends: it reaches the server
// only in the Authorization header, which is never logged.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace mojitan::server {

struct ClassKeys {
    std::string pupil;
    std::string teacher;
};

enum class Role { None, Pupil, Teacher };

// The keys of the file by class letter (lower case). Throws ServerSettingsError for a line it
// does not understand, a key shorter than 32 characters or one used twice.
std::map<char, ClassKeys> readClassKeys(const std::filesystem::path& file);

// A new key: 32 bytes from the system's random source, URL-safe base64 without padding.
std::string newKey();

// Adds keys for the classes that have none yet and keeps every key there is (so links already
// handed out keep working). The file is written whole under a temporary name and renamed, with
// mode 0640 and the group it had. Returns the classes that got keys.
std::vector<char> addMissingKeys(const std::filesystem::path& file, const std::vector<char>& classes);

// The role a presented key gives in a class: compared in constant time.
Role roleOf(const ClassKeys& keys, std::string_view presented);

} // namespace mojitan::server
