#include "shared/files/safe_open.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shared/files/failure.h"
#include "shared/files/file_table.h"
#include "shared/files/paths.h"
#include "shared/files/utf8_path.h"
#include "shared/files/wide_text_windows.h"
#include "shared/files/windows_errors.h"

// Windows has no openat: a path is reached by its full name. What keeps a walk honest is
// that every folder on the way is opened as itself (never through a reparse point: symbolic
// link, junction or mount point), checked, and held open without delete sharing until the
// file is open, so that no folder on the way can be renamed, removed or replaced by a link
// in between. The drive's folder itself may be a link or a mapped share, as an administrator
// sets it up.

namespace mojitan {

namespace {

// A handle closed when it goes.
class OwnedHandle {
public:
    OwnedHandle() = default;
    explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
    OwnedHandle(OwnedHandle&& other) noexcept : handle_(other.release()) {}
    OwnedHandle& operator=(OwnedHandle&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = other.release();
        }
        return *this;
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    ~OwnedHandle() { reset(); }

    HANDLE get() const { return handle_; }
    explicit operator bool() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE release() {
        HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return handle;
    }

private:
    void reset() {
        if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

[[noreturn]] void failFromWindows(DWORD error, const std::filesystem::path& path, std::source_location step) {
    fail(failureForSystemError(errnoForWindowsError(error)), step, utf8Of(path) + ": " + windowsErrorText(error));
}

[[noreturn]] void failNotAFile(const std::filesystem::path& path, const char* what, std::source_location step) {
    fail(FailureCode::ACCESS_DENIED, step, utf8Of(path) + ": " + what);
}

bool missing(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_DIRECTORY ||
           error == ERROR_INVALID_DRIVE;
}

bool heldByAnother(DWORD error) { return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION; }

// Another program holding a file without sharing it (a backup, a virus scanner, an editor
// on another PC) lets go within moments: such an open is tried again a few times before it
// is refused.
constexpr int HELD_ATTEMPTS = 10;
constexpr DWORD HELD_PAUSE_MS = 20;

// CreateFileW tried again while the file is held by another.
HANDLE createFile(const std::filesystem::path& path, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
    for (int attempt = 1;; ++attempt) {
        HANDLE handle = ::CreateFileW(path.c_str(), access, share, nullptr, disposition, flags, nullptr);
        if (handle != INVALID_HANDLE_VALUE || !heldByAnother(::GetLastError()) || attempt == HELD_ATTEMPTS)
            return handle;
        ::Sleep(HELD_PAUSE_MS);
    }
}

constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// What an open file is, asked of the handle: a disk file or folder, how many names it has,
// whether it is a reparse point (opened as itself).
struct Opened {
    bool disk = false;
    bool folder = false;
    bool reparsePoint = false;
    DWORD links = 1;
};

// A handle opened as itself says whether it is a reparse point; wine says so only when asked
// by name. Asking both is safe: the name is held open without delete sharing (folders) or
// was just opened (files), so it names the object the handle holds.
std::optional<Opened> describe(HANDLE handle, const std::filesystem::path& path) {
    Opened opened;
    opened.disk = ::GetFileType(handle) == FILE_TYPE_DISK;
    if (!opened.disk) return opened;
    BY_HANDLE_FILE_INFORMATION information{};
    if (!::GetFileInformationByHandle(handle, &information)) return std::nullopt;
    opened.folder = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const DWORD byName = ::GetFileAttributesW(path.c_str());
    opened.reparsePoint = ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) ||
                          (byName != INVALID_FILE_ATTRIBUTES && (byName & FILE_ATTRIBUTE_REPARSE_POINT) != 0);
    opened.links = information.nNumberOfLinks;
    return opened;
}

// The checks every file of the programs passes, whatever opened it.
void checkFile(HANDLE handle, const std::filesystem::path& path, std::source_location step) {
    const std::optional<Opened> opened = describe(handle, path);
    if (!opened) failFromWindows(::GetLastError(), path, step);
    if (!opened->disk) failNotAFile(path, "not a regular file (a device or a pipe)", step);
    if (opened->reparsePoint) failNotAFile(path, "a link, which is not followed", step);
    if (opened->folder) failNotAFile(path, "a folder", step);
    // A second name of the file may lie anywhere on the volume, outside the share's folder:
    // writing through it would change a file that is not the programs'.
    if (opened->links > 1) failNotAFile(path, "a file with more than one name (a hard link), which is not used", step);
}

// Which file an open file is: its volume's serial number and its index there. Nothing for
// a file system without indexes (0), where nothing can be compared.
using Identity = std::pair<std::uint64_t, std::uint64_t>;

std::optional<Identity> identityOf(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (!::GetFileInformationByHandle(handle, &information)) return std::nullopt;
    const std::uint64_t index = (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    if (index == 0) return std::nullopt;
    return Identity{information.dwVolumeSerialNumber, index};
}

std::optional<Identity> identityOf(const FileHandle& file) {
    const intptr_t handle = ::_get_osfhandle(file.get());
    if (handle == -1) return std::nullopt;
    return identityOf(reinterpret_cast<HANDLE>(handle));
}

bool sameName(const std::wstring& a, const std::wstring& b) {
    return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// Another name in the folder for the same file: a link that the share's server resolves
// itself (Samba follows links unless told not to) shows on the client as a plain file of its
// own, with the index of the file it leads to; wine shows the host's links so. One listing of
// the folder with its entries' file indexes (a few round trips for a class folder); a name
// whose index matches is opened by itself before it counts.
std::optional<std::wstring> otherNameOf(const std::filesystem::path& folderAt, const std::wstring& name,
                                        const Identity& identity) {
    OwnedHandle folder(::CreateFileW(folderAt.c_str(), FILE_LIST_DIRECTORY | SYNCHRONIZE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!folder) return std::nullopt;  // not listable: nothing to compare with
    std::vector<std::uint64_t> buffer(8192);  // 64 KB, aligned for the entries
    const DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(std::uint64_t));
    FILE_INFO_BY_HANDLE_CLASS part = FileIdBothDirectoryRestartInfo;
    while (::GetFileInformationByHandleEx(folder.get(), part, buffer.data(), bytes)) {
        part = FileIdBothDirectoryInfo;
        const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer.data());
        for (;;) {
            const std::wstring entryName(entry->FileName, entry->FileNameLength / sizeof(WCHAR));
            if ((entry->FileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
                static_cast<std::uint64_t>(entry->FileId.QuadPart) == identity.second && !sameName(entryName, name)) {
                OwnedHandle other(::CreateFileW((folderAt / entryName).c_str(), FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
                if (other && identityOf(other.get()) == identity) return entryName;
            }
            if (entry->NextEntryOffset == 0) break;
            entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(reinterpret_cast<const unsigned char*>(entry) +
                                                                   entry->NextEntryOffset);
        }
    }
    return std::nullopt;
}

[[noreturn]] void failSameFile(const std::filesystem::path& at, const std::wstring& other, std::source_location step) {
    fail(FailureCode::ACCESS_DENIED, step,
         utf8Of(at) + ": the same file as " + utf8Of(std::filesystem::path(other)) +
             " (a link on the server?); each file has a name of its own");
}

// The descriptor of the programs' file layer for a checked handle.
FileHandle descriptorFor(OwnedHandle handle, int access, const std::filesystem::path& path, std::source_location step) {
    int flags = _O_BINARY | _O_NOINHERIT;
    if ((access & O_ACCMODE) == O_RDONLY) flags |= _O_RDONLY;
    if ((access & O_APPEND) != 0) flags |= _O_APPEND;
    const int descriptor = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle.get()), flags);
    if (descriptor < 0) fail(FailureCode::TOO_MANY_FILES, step, utf8Of(path) + ": no descriptor left");
    handle.release();  // the descriptor owns it now
    return FileHandle(descriptor);
}

// The rights an open asks for. Appending asks for append rights and no write rights: the
// system then writes every piece at the end of the file in one step, as O_APPEND does.
DWORD rightsFor(int access) {
    const int mode = access & O_ACCMODE;
    DWORD rights = SYNCHRONIZE | FILE_READ_ATTRIBUTES;
    if (mode == O_RDONLY || mode == O_RDWR) rights |= FILE_GENERIC_READ;
    if (mode == O_WRONLY || mode == O_RDWR)
        rights |= (access & O_APPEND) != 0 ? FILE_APPEND_DATA : (FILE_GENERIC_WRITE & ~SYNCHRONIZE);
    return rights;
}

// The folders of a walk, each opened as itself and held.
struct HeldFolders {
    std::vector<OwnedHandle> held;
    std::filesystem::path at;
};

} // namespace

// Where a path is opened from and the names to walk from there.
struct DriveFolder::Walk {
    std::filesystem::path start;  // the drive's folder, the root or the current folder
    std::optional<std::filesystem::path> driveFolder;
    std::vector<std::string> names;  // UTF-8
    HeldFolders folders;             // a DriveFolder's, held for its life
    // A DriveFolder's: the files it has opened, by identity, to refuse one that is the same
    // file as another of them. Its opens may run on several threads.
    struct Opened {
        std::mutex lock;
        std::map<Identity, std::wstring> names;
    };
    std::unique_ptr<Opened> opened = std::make_unique<Opened>();
};

namespace {

using Walk = DriveFolder::Walk;

bool driveFolderThere(const std::filesystem::path& folder) {
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

Walk walkFor(std::string_view cp932Path, std::source_location step) {
    Walk walk;
    if (std::optional<PathOnDrive> onDrive = splitOnDrive(cp932Path, step)) {
        walk.driveFolder = onDrive->driveFolder;
        walk.start = onDrive->driveFolder;
        walk.names = std::move(onDrive->components);
        if (!driveFolderThere(walk.start)) {
            const DWORD error = ::GetLastError();
            if (missing(error) || errnoForWindowsError(error) == EIO || error == ERROR_SUCCESS)
                fail(FailureCode::DRIVE_NOT_READY, step, utf8Of(walk.start) + ": the drive is not there");
            failFromWindows(error, walk.start, step);
        }
    } else {
        const std::filesystem::path native = nativePathOnDrive(cp932Path, step);
        walk.start = native.has_root_path() ? native.root_path() : std::filesystem::path(L".");
        for (const auto& part : native.relative_path()) walk.names.push_back(utf8Of(part));
    }
    if (walk.names.empty()) fail(FailureCode::BAD_FILE_NAME, step, "no file name in the path");
    return walk;
}

// A name that is not there: the drive may have gone from under it (72), else the error's code.
[[noreturn]] void failInWalk(DWORD error, const Walk& walk, const std::filesystem::path& at,
                             std::source_location step) {
    if (missing(error) && walk.driveFolder && !driveFolderThere(*walk.driveFolder))
        fail(FailureCode::DRIVE_NOT_READY, step, utf8Of(*walk.driveFolder) + ": the drive is not there");
    failFromWindows(error, at, step);
}

HeldFolders walkFolders(const Walk& walk, size_t count, std::source_location step) {
    HeldFolders folders;
    folders.at = walk.start;
    for (size_t i = 0; i < count; ++i) {
        folders.at /= pathFromUtf8(walk.names[i]);
        // No delete sharing: while held, the folder cannot be renamed, removed or swapped.
        OwnedHandle folder(createFile(folders.at, FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT));
        if (!folder) failInWalk(::GetLastError(), walk, folders.at, step);
        const std::optional<Opened> opened = describe(folder.get(), folders.at);
        if (!opened) failFromWindows(::GetLastError(), folders.at, step);
        if (opened->reparsePoint) failNotAFile(folders.at, "a link, which is not followed", step);
        if (!opened->disk || !opened->folder) failInWalk(ERROR_PATH_NOT_FOUND, walk, folders.at, step);
        folders.held.push_back(std::move(folder));
    }
    return folders;
}

// Opens `name` in the folder a walk reached; created empty when missing and `create`.
FileHandle openInFolder(const Walk& walk, const std::filesystem::path& folderAt, const std::string& name, int access,
                        bool create, std::source_location step) {
    const std::filesystem::path at = folderAt / pathFromUtf8(name);
    // Shared for reading, writing and deleting: the teacher's PC reads while a pupil's writes;
    // there is no lock. Opened as itself when it is a link, so the checks see the link.
    OwnedHandle file(createFile(at, rightsFor(access), SHARE_ALL, create ? OPEN_ALWAYS : OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT));
    if (!file) {
        const DWORD error = ::GetLastError();
        if (heldByAnother(error)) failNotAFile(at, "held by another program", step);
        // Not there and not made, in a folder that is still there: a share's server refuses
        // the name so for a link on the server it does not follow (Samba hides it and will
        // not create over it).
        if (create && missing(error) && driveFolderThere(folderAt))
            failNotAFile(at, "the share refuses this name (a link on the server?)", step);
        failInWalk(error, walk, at, step);
    }
    checkFile(file.get(), at, step);
    return descriptorFor(std::move(file), access, at, step);
}

FileHandle openOnDrive(std::string_view cp932Path, int access, bool create, std::source_location step) {
    const Walk walk = walkFor(cp932Path, step);
    const HeldFolders folders = walkFolders(walk, walk.names.size() - 1, step);
    FileHandle file = openInFolder(walk, folders.at, walk.names.back(), access, create, step);
    const std::wstring name = pathFromUtf8(walk.names.back()).wstring();
    if (const std::optional<Identity> identity = identityOf(file))
        if (const std::optional<std::wstring> other = otherNameOf(folders.at, name, *identity))
            failSameFile(folders.at / name, *other, step);
    return file;
}

} // namespace

FileHandle openFileToRead(const std::filesystem::path& path, std::source_location step) {
    OwnedHandle file(createFile(path, FILE_GENERIC_READ, SHARE_ALL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL));
    if (!file) {
        const DWORD error = ::GetLastError();
        // A folder cannot be opened as a file: refused as on Linux.
        const DWORD attributes = ::GetFileAttributesW(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            failNotAFile(path, "a folder", step);
        failFromWindows(error, path, step);
    }
    const std::optional<Opened> opened = describe(file.get(), path);
    if (!opened) failFromWindows(::GetLastError(), path, step);
    if (!opened->disk) failNotAFile(path, "not a regular file", step);
    return descriptorFor(std::move(file), O_RDONLY, path, step);
}

FileHandle openFileOnDrive(std::string_view cp932Path, int access, std::source_location step) {
    return openOnDrive(cp932Path, access, true, step);
}

FileHandle openExistingFileOnDrive(std::string_view cp932Path, int access, std::source_location step) {
    return openOnDrive(cp932Path, access, false, step);
}

// The folders are walked once and held for the folder's life: on a share every name on the
// way would cost a round trip per file otherwise.
DriveFolder::DriveFolder(std::string_view cp932FolderPath, std::source_location step)
    : walk_(std::make_unique<Walk>(walkFor(cp932FolderPath, step))) {
    walk_->folders = walkFolders(*walk_, walk_->names.size(), step);
    at_ = walk_->folders.at;
}

DriveFolder::~DriveFolder() = default;

namespace {

// The files of one folder opened one after another (the teacher's 40 of a pass) are compared
// with each other, which costs no round trip; a listing per file would cost a few each.
void compareWithOpened(const Walk& walk, const FileHandle& file, const std::string& name,
                       const std::filesystem::path& at, std::source_location step) {
    const std::optional<Identity> identity = identityOf(file);
    if (!identity) return;
    const std::wstring wideName = pathFromUtf8(name).wstring();
    const std::lock_guard<std::mutex> hold(walk.opened->lock);
    const auto [known, added] = walk.opened->names.emplace(*identity, wideName);
    if (!added && !sameName(known->second, wideName)) failSameFile(at / wideName, known->second, step);
}

} // namespace

FileHandle DriveFolder::openFile(const std::string& name, int access, std::source_location step) const {
    FileHandle file = openInFolder(*walk_, at_, name, access, true, step);
    compareWithOpened(*walk_, file, name, at_, step);
    return file;
}

FileHandle DriveFolder::openExistingFile(const std::string& name, int access, std::source_location step) const {
    FileHandle file = openInFolder(*walk_, at_, name, access, false, step);
    compareWithOpened(*walk_, file, name, at_, step);
    return file;
}

void createFolderOnDrive(std::string_view cp932Path, std::source_location step) {
    const Walk walk = walkFor(cp932Path, step);
    const HeldFolders folders = walkFolders(walk, walk.names.size() - 1, step);
    const std::filesystem::path at = folders.at / pathFromUtf8(walk.names.back());
    if (!::CreateDirectoryW(at.c_str(), nullptr)) failInWalk(::GetLastError(), walk, at, step);
}

} // namespace mojitan
