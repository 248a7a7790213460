// Writing printed documents to files through the Windows file API, by wide paths.
#include "pages/document_file.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <random>
#include <stdexcept>

#include "shared/files/failure.h"
#include "shared/files/file_table.h"
#include "shared/files/utf8_path.h"
#include "shared/files/wide_text_windows.h"
#include "shared/files/windows_errors.h"

namespace mojitan::pages {

using Step = std::source_location;

namespace {

[[noreturn]] void failFor(DWORD error, const std::filesystem::path& file, Step step) {
    fail(failureForSystemError(errnoForWindowsError(error)), step, utf8Of(file) + ": " + windowsErrorText(error));
}

class Handle {
public:
    explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
    ~Handle() { close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            close();
            handle_ = other.handle_;
            other.handle_ = INVALID_HANDLE_VALUE;
        }
        return *this;
    }
    bool open() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }
    // The error of closing it, or 0.
    DWORD close() {
        DWORD error = 0;
        if (open() && !::CloseHandle(handle_)) error = ::GetLastError();
        handle_ = INVALID_HANDLE_VALUE;
        return error;
    }

private:
    HANDLE handle_;
};

// Writes all of the bytes; the Windows error, or 0.
DWORD writeAll(HANDLE file, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD put = 0;
        if (!::WriteFile(file, bytes.data() + done, chunk, &put, nullptr)) return ::GetLastError();
        if (put == 0) return ERROR_WRITE_FAULT;
        done += put;
    }
    return 0;
}

// A file just created for the document: filled, made durable and closed, or removed again.
void fillNewFile(Handle& file, const std::filesystem::path& path, const std::string& bytes, Step step) {
    DWORD error = writeAll(file.get(), bytes);
    if (error == 0 && !::FlushFileBuffers(file.get())) error = ::GetLastError();
    const DWORD closing = file.close();
    if (error == 0) error = closing;
    if (error != 0) {
        ::DeleteFileW(path.c_str());
        failFor(error, path, step);
    }
}

HANDLE createNew(const std::filesystem::path& file) {
    return ::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A path without the \\?\ prefix the system puts before a final path (\\?\UNC\server\share
// is \\server\share).
std::filesystem::path withoutLongPrefix(std::wstring path) {
    if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\\\" + path.substr(8);
    if (path.rfind(L"\\\\?\\", 0) == 0) return path.substr(4);
    return path;
}

// The file a link leads to, by the handle opened through it.
std::filesystem::path finalPathOf(HANDLE file) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()),
                                                         FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return withoutLongPrefix(path);
        }
        path.resize(length + 1);
    }
}

} // namespace

std::filesystem::path documentsFolder(Step step) {
    wchar_t* folder = nullptr;
    const HRESULT result = ::SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_DEFAULT, nullptr, &folder);
    std::filesystem::path documents;
    if (SUCCEEDED(result) && folder != nullptr) documents = folder;
    ::CoTaskMemFree(folder);
    if (documents.empty()) fail(FailureCode::NOT_FOUND, step, "no Documents folder to save the document in");
    const DWORD attributes = ::GetFileAttributesW(documents.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        fail(FailureCode::NOT_FOUND, step, "the Documents folder " + utf8Of(documents) + " is not there");
    return documents;
}

std::filesystem::path saveNewDocumentFiles(const std::filesystem::path& folder, const std::string& stem,
                                           const std::vector<DocumentPart>& parts, Step step) {
    if (parts.empty()) throw std::invalid_argument("a document of no files");
    for (int n = 1; n <= MOST_NUMBERED_NAMES; ++n) {
        const std::string name = numberedName(stem, n);
        std::vector<std::filesystem::path> made;
        // Each name is claimed by creating it (CREATE_NEW); when one of them is taken, the
        // ones claimed for this number are given back and the next number is tried.
        bool taken = false;
        for (const DocumentPart& part : parts) {
            const std::filesystem::path file = folder / pathFromUtf8(name + part.extension);
            Handle created(createNew(file));
            if (!created.open()) {
                const DWORD error = ::GetLastError();
                for (const auto& claimed : made) ::DeleteFileW(claimed.c_str());
                if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
                    taken = true;
                    break;
                }
                failFor(error, file, step);
            }
            try {
                fillNewFile(created, file, part.bytes, step);
            } catch (...) {
                for (const auto& claimed : made) ::DeleteFileW(claimed.c_str());
                throw;
            }
            made.push_back(file);
        }
        if (!taken) return made.front();
    }
    fail(FailureCode::ALREADY_EXISTS, step,
         utf8Of(folder / pathFromUtf8(stem + parts.front().extension)) + " and its numbered names are all taken");
}

DocumentTarget documentTarget(const std::filesystem::path& file, Step step) {
    DocumentTarget target{file, file, false};
    // What the name leads to, links followed: a device (NUL, CON, a pipe) takes the document
    // as it comes; a folder is refused; a file or nothing gets a new file.
    Handle opened(::CreateFileW(file.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    DWORD error = opened.open() ? 0 : ::GetLastError();
    if (!opened.open() && error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
        // A device that opens only for writing (the console).
        opened = Handle(::CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
        if (opened.open() && ::GetFileType(opened.get()) != FILE_TYPE_DISK) {
            target.stream = true;
            return target;
        }
        failFor(error, file, step);
    }
    if (!opened.open()) {
        // Not there: made new (a missing folder fails at the write).
        return target;
    }
    if (::GetFileType(opened.get()) != FILE_TYPE_DISK) {
        target.stream = true;
        return target;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (!::GetFileInformationByHandle(opened.get(), &information)) failFor(::GetLastError(), file, step);
    if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        fail(FailureCode::ACCESS_DENIED, step, utf8Of(file) + ": a folder, not a file to write the document into");
    // A link (the name itself a reparse point): the new file is made beside the file it leads
    // to, and the link stays.
    const DWORD own = ::GetFileAttributesW(file.c_str());
    if (own != INVALID_FILE_ATTRIBUTES && (own & FILE_ATTRIBUTE_REPARSE_POINT)) {
        const std::filesystem::path final = finalPathOf(opened.get());
        if (!final.empty()) target.resolved = final;
    }
    return target;
}

namespace {

// A file of the document on its way: its bytes under a temporary name beside the target, and
// a copy of the file it replaces while a later file of the document may still fail.
struct Pending {
    DocumentTarget target;
    const std::string* bytes = nullptr;
    std::filesystem::path temporary;  // empty for a stream
    std::filesystem::path keptOld;    // the replaced file's copy, when kept
    enum { WRITTEN, REPLACED, PLACED } state = WRITTEN;
};

// A new file beside `beside`, named ".<name>.<random>", created and open for writing.
std::filesystem::path createTemporaryBeside(const std::filesystem::path& beside, Handle& file) {
    static std::mt19937_64 random{std::random_device{}()};
    const std::filesystem::path folder = beside.has_parent_path() ? beside.parent_path() : L".";
    for (int tries = 0; tries < 100; ++tries) {
        const std::filesystem::path name =
            folder / (L"." + beside.filename().wstring() + L"." + std::to_wstring(random() % 1000000000));
        file = Handle(createNew(name));
        if (file.open()) return name;
        if (::GetLastError() != ERROR_FILE_EXISTS && ::GetLastError() != ERROR_ALREADY_EXISTS) return {};
    }
    ::SetLastError(ERROR_FILE_EXISTS);
    return {};
}

void writeStream(const DocumentTarget& target, const std::string& bytes, Step step) {
    Handle device(::CreateFileW(target.resolved.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr));
    if (!device.open()) failFor(::GetLastError(), target.named, step);
    DWORD error = writeAll(device.get(), bytes);
    const DWORD closing = device.close();
    if (error == 0) error = closing;
    if (error != 0) failFor(error, target.named, step);
}

// Puts back what the files placed so far replaced, newest first.
void undoPlaced(std::vector<Pending>& pending) {
    for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
        if (it->state == Pending::REPLACED && !it->keptOld.empty()) {
            if (::MoveFileExW(it->keptOld.c_str(), it->target.resolved.c_str(),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
                it->keptOld.clear();
        } else if (it->state == Pending::PLACED) {
            ::DeleteFileW(it->target.resolved.c_str());  // it was not there before
        }
    }
}

void removeLeftovers(const std::vector<Pending>& pending) {
    for (const Pending& file : pending) {
        if (!file.temporary.empty() && file.state == Pending::WRITTEN) ::DeleteFileW(file.temporary.c_str());
        if (!file.keptOld.empty()) ::DeleteFileW(file.keptOld.c_str());
    }
}

} // namespace

void writeDocumentFiles(const std::vector<DocumentFile>& files, Step step) {
    std::vector<Pending> pending;
    for (const DocumentFile& file : files) pending.push_back({documentTarget(file.file, step), &file.bytes, {}, {}, Pending::WRITTEN});
    std::size_t placedFiles = 0;
    for (const Pending& file : pending)
        if (!file.target.stream) ++placedFiles;
    try {
        for (Pending& file : pending) {
            if (file.target.stream) continue;
            Handle created;
            file.temporary = createTemporaryBeside(file.target.resolved, created);
            if (file.temporary.empty()) failFor(::GetLastError(), file.target.named, step);
            fillNewFile(created, file.temporary, *file.bytes, step);
            // With more than one file to place, a replaced one is kept until all are in place.
            if (placedFiles > 1 && ::GetFileAttributesW(file.target.resolved.c_str()) != INVALID_FILE_ATTRIBUTES) {
                Handle copy;
                file.keptOld = createTemporaryBeside(file.target.resolved, copy);
                copy.close();
                if (file.keptOld.empty() || !::CopyFileW(file.target.resolved.c_str(), file.keptOld.c_str(), FALSE))
                    failFor(::GetLastError(), file.target.named, step);
            }
        }
        // A stream cannot be taken back: it is written once the files are ready.
        for (const Pending& file : pending)
            if (file.target.stream) writeStream(file.target, *file.bytes, step);
    } catch (...) {
        for (Pending& file : pending) {
            if (!file.temporary.empty()) ::DeleteFileW(file.temporary.c_str());
            if (!file.keptOld.empty()) ::DeleteFileW(file.keptOld.c_str());
        }
        throw;
    }
    for (Pending& file : pending) {
        if (file.target.stream) continue;
        const bool wasThere = ::GetFileAttributesW(file.target.resolved.c_str()) != INVALID_FILE_ATTRIBUTES;
        // Renamed over the old file at once: a reader sees the old document or the new one.
        if (::MoveFileExW(file.temporary.c_str(), file.target.resolved.c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            file.state = wasThere ? Pending::REPLACED : Pending::PLACED;
            continue;
        }
        const DWORD error = ::GetLastError();
        undoPlaced(pending);
        removeLeftovers(pending);
        failFor(error, file.target.named, step);
    }
    // Every file is in place: the old ones are let go.
    for (const Pending& file : pending)
        if (!file.keptOld.empty()) ::DeleteFileW(file.keptOld.c_str());
}

void writeDocumentFile(const std::filesystem::path& file, const std::string& bytes, Step step) {
    writeDocumentFiles({{file, bytes}}, step);
}

} // namespace mojitan::pages
