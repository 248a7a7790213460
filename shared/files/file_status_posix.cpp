/*
 * Asks statx for just the item wanted, and falls back on fstat when the call fails or the returned
 * mask shows that the item was not filled in.
 */
#include "shared/files/file_status.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace mojitan {

// A file's type never changes, so the client's cached answer is good.
mode_t fileType(int descriptor) {
    struct statx status {};
    // The empty path together with AT_EMPTY_PATH makes statx answer for the descriptor itself.
    if (::statx(descriptor, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_TYPE, &status) == 0 &&
        (status.stx_mask & STATX_TYPE) != 0)
        return status.stx_mode & S_IFMT;
    struct stat fallback {};
    return ::fstat(descriptor, &fallback) == 0 ? (fallback.st_mode & S_IFMT) : 0;
}

std::uint64_t linkCount(int descriptor) {
    struct statx status {};
    if (::statx(descriptor, "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT, STATX_NLINK, &status) == 0 &&
        (status.stx_mask & STATX_NLINK) != 0)
        return status.stx_nlink;
    struct stat fallback {};
    return ::fstat(descriptor, &fallback) == 0 ? fallback.st_nlink : 1;
}

std::optional<FileIdentity> identityOf(int descriptor) {
    struct statx status {};
    // makedev joins the two device numbers into the form of fstat's st_dev, so that identities
    // from either branch can be compared.
    if (::statx(descriptor, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_INO, &status) == 0 &&
        (status.stx_mask & STATX_INO) != 0)
        return FileIdentity{makedev(status.stx_dev_major, status.stx_dev_minor), status.stx_ino};
    struct stat fallback {};
    if (::fstat(descriptor, &fallback) != 0) return std::nullopt;
    return FileIdentity{fallback.st_dev, fallback.st_ino};
}

} // namespace mojitan
