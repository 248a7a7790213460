#include "shared/files/drive_mounts.h"

#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace mojitan {

namespace {

struct MountTables {
    std::mutex guard;
    std::filesystem::path fstab = "/etc/fstab";
    std::filesystem::path mountInfo = "/proc/self/mountinfo";
};

MountTables& mountTables() {
    static MountTables tables;
    return tables;
}

// Both tables write a blank, tab, newline or backslash in a path as a backslash and three
// octal digits ("/mnt/class\0401" for "/mnt/class 1").
std::string unescaped(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
            field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

std::filesystem::path normalFolder(const std::filesystem::path& folder) {
    std::filesystem::path normal = folder.lexically_normal();
    if (normal.has_relative_path() && !normal.has_filename()) normal = normal.parent_path();  // no trailing "/"
    return normal;
}

// Field `index` (from 0) of every line of a table that is not blank or a comment.
std::vector<std::filesystem::path> foldersInField(const std::filesystem::path& table, size_t index) {
    std::vector<std::filesystem::path> folders;
    std::ifstream in(table);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string field;
        for (size_t i = 0; i <= index && fields >> field; ++i) {
            if (i == 0 && field[0] == '#') break;
            if (i == index) folders.push_back(normalFolder(unescaped(field)));
        }
    }
    return folders;
}

bool contains(const std::vector<std::filesystem::path>& folders, const std::filesystem::path& folder) {
    for (const auto& f : folders)
        if (f == folder) return true;
    return false;
}

} // namespace

void setMountTables(const std::filesystem::path& fstab, const std::filesystem::path& mountInfo) {
    MountTables& tables = mountTables();
    std::lock_guard lock(tables.guard);
    tables.fstab = fstab;
    tables.mountInfo = mountInfo;
}

bool mountPointNotMounted(const std::filesystem::path& driveFolder) {
    std::filesystem::path fstab, mountInfo;
    {
        MountTables& tables = mountTables();
        std::lock_guard lock(tables.guard);
        fstab = tables.fstab;
        mountInfo = tables.mountInfo;
    }
    // The folder by its own name and, when a link leads to it (/mnt a link to /media),
    // by the name the kernel lists it under.
    std::vector<std::filesystem::path> names{normalFolder(std::filesystem::absolute(driveFolder))};
    std::error_code error;
    std::filesystem::path real = std::filesystem::canonical(driveFolder, error);
    if (!error && real != names[0]) names.push_back(real);

    const std::vector<std::filesystem::path> mountPoints = foldersInField(fstab, 1);
    bool named = false;
    for (const auto& name : names) named = named || contains(mountPoints, name);
    if (!named) return false;
    const std::vector<std::filesystem::path> mounted = foldersInField(mountInfo, 4);
    for (const auto& name : names)
        if (contains(mounted, name)) return false;
    return true;
}

} // namespace mojitan
