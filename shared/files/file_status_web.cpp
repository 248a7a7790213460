/*
 * Answers from fstat alone, asked afresh on each call; when it fails, the type is 0, the link
 * count 1 and the identity empty.
 */
#include "shared/files/file_status.h"

#include <sys/stat.h>

namespace mojitan {

mode_t fileType(int descriptor) {
    struct stat status {};
    return ::fstat(descriptor, &status) == 0 ? (status.st_mode & S_IFMT) : 0;
}

std::uint64_t linkCount(int descriptor) {
    struct stat status {};
    return ::fstat(descriptor, &status) == 0 ? status.st_nlink : 1;
}

std::optional<FileIdentity> identityOf(int descriptor) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) return std::nullopt;
    return FileIdentity{status.st_dev, status.st_ino};
}

} // namespace mojitan
