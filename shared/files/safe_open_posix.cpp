#include "shared/files/safe_open.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shared/files/drive_mounts.h"
#include "shared/files/failure.h"
#include "shared/files/file_status.h"
#include "shared/files/file_table.h"
#include "shared/files/paths.h"

namespace mojitan {

namespace {

[[noreturn]] void failFromSystem(int errorNumber, const std::filesystem::path& path, std::source_location step) {
    fail(failureForSystemError(errorNumber), step, path.string() + ": " + std::strerror(errorNumber));
}

[[noreturn]] void failNotAFile(const std::filesystem::path& path, const char* what, std::source_location step) {
    fail(FailureCode::ACCESS_DENIED, step, path.string() + ": " + what);
}

// The descriptor was opened without blocking only so that the open itself cannot wait for a
// FIFO's writer or a device; reading a regular file is done the ordinary way.
void blockAgain(int descriptor) {
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags >= 0) ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
}

using Identity = FileIdentity;

// Another name in the folder for the same file: a link that the share's server resolves
// itself shows on the client as a plain file of its own, with the identity of the file it
// leads to. One listing of the folder (its entries' inode numbers); a name whose number
// matches is looked at by itself before it counts, so a file system whose listing numbers
// differ from its files' (a FUSE client's) refuses nothing on their account.
std::optional<std::string> otherNameOf(int folder, const std::string& name, const Identity& identity) {
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return std::nullopt;  // not listable: nothing to compare with
    DIR* entries = ::fdopendir(listing);
    if (entries == nullptr) {
        ::close(listing);
        return std::nullopt;
    }
    std::optional<std::string> other;
    while (const dirent* entry = ::readdir(entries)) {
        const std::string entryName = entry->d_name;
        if (entryName == "." || entryName == ".." || entryName == name || entry->d_ino != identity.second) continue;
        struct stat status {};
        if (::fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode) &&
            Identity{status.st_dev, status.st_ino} == identity) {
            other = entryName;
            break;
        }
    }
    ::closedir(entries);
    return other;
}

[[noreturn]] void failSameFile(const std::filesystem::path& at, const std::string& other, std::source_location step) {
    fail(FailureCode::ACCESS_DENIED, step,
         at.string() + ": the same file as " + other + " (a link on the server?); each file has a name of its own");
}

bool isLinkIn(int folder, const std::string& name) {
    struct stat status {};
    return ::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode);
}

} // namespace

// Where a path is opened from and the names to walk from there.
struct DriveFolder::Walk {
    FileHandle start;
    std::filesystem::path shown;               // for messages
    std::optional<std::filesystem::path> driveFolder;
    std::vector<std::string> names;
    // A DriveFolder's: the files it has opened, by identity, to refuse one that is the same
    // file as another of them. Its opens may run on several threads.
    struct Opened {
        std::mutex lock;
        std::map<Identity, std::string> names;
    };
    std::unique_ptr<Opened> opened = std::make_unique<Opened>();
};

namespace {

using Walk = DriveFolder::Walk;

Walk walkFor(std::string_view cp932Path, std::source_location step) {
    Walk walk;
    if (std::optional<PathOnDrive> onDrive = splitOnDrive(cp932Path, step)) {
        walk.driveFolder = onDrive->driveFolder;
        walk.shown = onDrive->driveFolder;
        walk.names = std::move(onDrive->components);
        walk.start = FileHandle(::open(onDrive->driveFolder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!walk.start) {
            const int error = errno;
            if (error == ENOENT || error == ENOTDIR)
                fail(FailureCode::DRIVE_NOT_READY, step, onDrive->driveFolder.string() + ": the drive's folder is not there");
            failFromSystem(error, onDrive->driveFolder, step);
        }
        // Checked before anything is made: an empty mount point would take the results
        // onto this PC's own disk.
        if (mountPointNotMounted(onDrive->driveFolder))
            fail(FailureCode::DRIVE_NOT_READY, step, onDrive->driveFolder.string() + ": the share is not mounted there");
    } else {
        const std::filesystem::path native = nativePathOnDrive(cp932Path, step);
        walk.shown = native.is_absolute() ? "/" : ".";
        for (const auto& part : native.relative_path()) walk.names.push_back(part.string());
        walk.start = FileHandle(::open(walk.shown.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!walk.start) failFromSystem(errno, walk.shown, step);
    }
    if (walk.names.empty()) fail(FailureCode::BAD_FILE_NAME, step, "no file name in the path");
    return walk;
}

// A name that is not there: the drive's folder may have gone from under it (72), else 63.
[[noreturn]] void failInWalk(int errorNumber, const Walk& walk, const std::filesystem::path& at,
                             std::source_location step) {
    std::error_code ignored;
    if ((errorNumber == ENOENT || errorNumber == ENOTDIR) && walk.driveFolder &&
        !std::filesystem::is_directory(*walk.driveFolder, ignored))
        fail(FailureCode::DRIVE_NOT_READY, step, walk.driveFolder->string() + ": the drive's folder is not there");
    failFromSystem(errorNumber, at, step);
}

// Opens the first `count` names of the walk as folders, none of them through a link; `at`
// names the folder reached.
FileHandle walkFolders(const Walk& walk, size_t count, std::filesystem::path& at, std::source_location step) {
    at = walk.shown;
    FileHandle folder(::dup(walk.start.get()));
    if (!folder) failFromSystem(errno, at, step);
    for (size_t i = 0; i < count; ++i) {
        const std::string& name = walk.names[i];
        at /= name;
        FileHandle next(::openat(folder.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next) {
            const int error = errno;
            if ((error == ENOTDIR || error == ELOOP) && isLinkIn(folder.get(), name))
                failNotAFile(at, "a link, which is not followed", step);
            failInWalk(error, walk, at, step);
        }
        folder = std::move(next);
    }
    return folder;
}

// A folder shared with a group (group write) passes group read and write on to what is made
// in it, whatever the umask of the account that makes it. A file system that keeps its own
// rights (a share mounted with fixed modes) may refuse the change; the rights it keeps are
// then the administrator's, so that is not a failure.
void keepGroupRights(int folder, int made, mode_t groupBits) {
    struct stat folderStatus {}, madeStatus {};
    if (::fstat(folder, &folderStatus) != 0 || (folderStatus.st_mode & S_IWGRP) == 0) return;
    if (::fstat(made, &madeStatus) != 0) return;
    const mode_t now = madeStatus.st_mode & 07777;
    const mode_t wanted = now | groupBits | (S_ISDIR(madeStatus.st_mode) ? (folderStatus.st_mode & S_ISGID) : 0);
    if (wanted != now) (void)::fchmod(made, wanted);
}

constexpr int CREATE_ATTEMPTS = 3;

} // namespace

FileHandle openFileToRead(const std::filesystem::path& path, std::source_location step) {
    FileHandle file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file) failFromSystem(errno, path, step);
    const mode_t type = fileType(file.get());
    if (type == S_IFDIR) failNotAFile(path, "a folder", step);
    if (type != S_IFREG) failNotAFile(path, "not a regular file", step);
    blockAgain(file.get());
    return file;
}

namespace {

// Opens `name` in a folder reached by the first `folderNames` names of the walk.
FileHandle openInFolder(const Walk& walk, size_t folderNames, const FileHandle& folder,
                        const std::filesystem::path& folderAt, const std::string& name, int access,
                        bool createWhenMissing, std::source_location step) {
    const std::filesystem::path at = folderAt / name;
    const int flags = access | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

    // Opened first as it is; created only when missing, exclusively, so that a file made
    // here is known to be ours (its group rights are set) and a link of that name is never
    // created through.
    FileHandle file;
    bool created = false;
    for (int attempt = 1; !file; ++attempt) {
        file = FileHandle(::openat(folder.get(), name.c_str(), flags));
        if (file) break;
        int error = errno;
        if (error == ENOENT && createWhenMissing && attempt <= CREATE_ATTEMPTS) {
            file = FileHandle(::openat(folder.get(), name.c_str(), flags | O_CREAT | O_EXCL, 0666));
            if (file) {
                created = true;
                break;
            }
            error = errno;
            if (error == EEXIST) continue;  // made by another PC meanwhile, or a link: look again
            if (error == ENOENT) {
                // The folder was there a moment ago. Still there, it refuses the name: a
                // share's server does so for a link of that name that leads out of the share
                // (it hides the link and will not create over it).
                std::filesystem::path again;
                walkFolders(walk, folderNames, again, step);  // fails as a missing folder or drive would
                failNotAFile(at, "the share refuses this name (a link on the server?)", step);
            }
        }
        if (error == ELOOP) failNotAFile(at, "a link, which is not followed", step);
        failInWalk(error, walk, at, step);
    }
    const mode_t type = fileType(file.get());
    if (type == S_IFDIR) failNotAFile(at, "a folder", step);
    if (type != S_IFREG) failNotAFile(at, "not a regular file", step);
    // A hard link looks like the file itself, and a write through it changes a file outside
    // the share's folder: a file of the share has no second name.
    if (!created && linkCount(file.get()) > 1) failNotAFile(at, "a file with more than one name (a hard link)", step);
    blockAgain(file.get());
    if (created) keepGroupRights(folder.get(), file.get(), S_IRGRP | S_IWGRP);
    return file;
}

// A file on a drive, its folders walked name by name; created when `create` and it is missing.
FileHandle openOnDrive(std::string_view cp932Path, int access, bool create, std::source_location step) {
    const Walk walk = walkFor(cp932Path, step);
    const size_t folderNames = walk.names.size() - 1;
    std::filesystem::path at;
    const FileHandle folder = walkFolders(walk, folderNames, at, step);
    const std::string& name = walk.names.back();
    FileHandle file = openInFolder(walk, folderNames, folder, at, name, access, create, step);
    if (const std::optional<Identity> identity = identityOf(file.get()))
        if (const std::optional<std::string> other = otherNameOf(folder.get(), name, *identity))
            failSameFile(at / name, *other, step);
    return file;
}

} // namespace

FileHandle openFileOnDrive(std::string_view cp932Path, int access, std::source_location step) {
    return openOnDrive(cp932Path, access, true, step);
}

FileHandle openExistingFileOnDrive(std::string_view cp932Path, int access, std::source_location step) {
    return openOnDrive(cp932Path, access, false, step);
}

DriveFolder::DriveFolder(std::string_view cp932FolderPath, std::source_location step)
    : walk_(std::make_unique<Walk>(walkFor(cp932FolderPath, step))) {
    folder_ = walkFolders(*walk_, walk_->names.size(), at_, step);
}

DriveFolder::~DriveFolder() = default;

namespace {

// The files of one folder opened one after another (the teacher's 40 of a pass) are compared
// with each other, which costs no round trip; a listing per file would cost one each.
void compareWithOpened(const Walk& walk, const FileHandle& file, const std::string& name,
                       const std::filesystem::path& at, std::source_location step) {
    const std::optional<Identity> identity = identityOf(file.get());
    if (!identity) return;
    const std::lock_guard<std::mutex> hold(walk.opened->lock);
    const auto [known, added] = walk.opened->names.emplace(*identity, name);
    if (!added && known->second != name) failSameFile(at / name, known->second, step);
}

} // namespace

FileHandle DriveFolder::openFile(const std::string& name, int access, std::source_location step) const {
    FileHandle file = openInFolder(*walk_, walk_->names.size(), folder_, at_, name, access, true, step);
    compareWithOpened(*walk_, file, name, at_, step);
    return file;
}

FileHandle DriveFolder::openExistingFile(const std::string& name, int access, std::source_location step) const {
    FileHandle file = openInFolder(*walk_, walk_->names.size(), folder_, at_, name, access, false, step);
    compareWithOpened(*walk_, file, name, at_, step);
    return file;
}

void createFolderOnDrive(std::string_view cp932Path, std::source_location step) {
    const Walk walk = walkFor(cp932Path, step);
    std::filesystem::path at;
    const FileHandle folder = walkFolders(walk, walk.names.size() - 1, at, step);
    at /= walk.names.back();
    const char* name = walk.names.back().c_str();
    if (::mkdirat(folder.get(), name, 0777) != 0) failInWalk(errno, walk, at, step);
    FileHandle made(::openat(folder.get(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (made) keepGroupRights(folder.get(), made.get(), S_IRWXG);
}

} // namespace mojitan
