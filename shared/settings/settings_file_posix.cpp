#include "shared/settings/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "shared/files/utf8_path.h"
#include "shared/settings/settings.h"

#ifndef MOJITAN_DRIVE_ROOT
#define MOJITAN_DRIVE_ROOT "/mnt"
#endif

namespace mojitan {

std::filesystem::path systemSettingsFile() { return SYSTEM_SETTINGS_FILE; }

std::filesystem::path defaultDriveRoot() { return MOJITAN_DRIVE_ROOT; }

bool startsFromARoot(std::string_view utf8) { return !utf8.empty() && utf8.front() == '/'; }

std::optional<std::string> utf8FromSystemCodePage(std::string_view line) { return std::string(line); }

std::string systemCodePageName() { return "the system's encoding"; }

std::optional<std::string> settingsFileText(const std::filesystem::path& file, std::size_t maxBytes) {
    auto refuse = [&](const std::string& why) { return SettingsError(utf8Of(file) + ": " + why); };
    int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT) return std::nullopt;
        throw refuse(std::string("cannot be read: ") + std::strerror(errno));
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        throw refuse("is not a regular file");
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            int error = errno;
            ::close(fd);
            throw refuse(std::string("cannot be read: ") + std::strerror(error));
        }
        if (got == 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
        if (text.size() > maxBytes) {
            ::close(fd);
            throw refuse("is longer than " + std::to_string(maxBytes) + " bytes");
        }
    }
    ::close(fd);
    return text;
}

} // namespace mojitan
