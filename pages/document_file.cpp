// Writing printed documents to files.
#include "pages/document_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "shared/files/failure.h"
#include "shared/files/file_table.h"

namespace mojitan::pages {

using Step = std::source_location;

namespace {

[[noreturn]] void failFor(int error, const std::filesystem::path& file, Step step) {
    fail(failureForSystemError(error), step, file.string() + ": " + std::strerror(error));
}

// Writes all of the bytes and makes them durable; the error number, or 0.
int writeAll(int descriptor, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(descriptor, bytes.data() + done, bytes.size() - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<std::size_t>(put);
    }
    return ::fsync(descriptor) == 0 ? 0 : errno;
}

// Writes into a descriptor just created for the file, closes it, and removes the file again
// when anything failed.
void fillNewFile(int descriptor, const std::filesystem::path& file, const std::string& bytes, Step step) {
    int error = writeAll(descriptor, bytes);
    if (::close(descriptor) != 0 && error == 0 && errno != EINTR) error = errno;
    if (error != 0) {
        ::unlink(file.c_str());
        failFor(error, file, step);
    }
}

// The documents folder named in user-dirs.dirs: XDG_DOCUMENTS_DIR="$HOME/…" or an absolute path.
std::filesystem::path userDocumentsFolder(const std::filesystem::path& home) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::filesystem::path dirs =
        (config && *config ? std::filesystem::path(config) : home / ".config") / "user-dirs.dirs";
    std::ifstream in(dirs);
    const std::string key = "XDG_DOCUMENTS_DIR=\"";
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(key, 0) != 0 || line.back() != '"') continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        if (value.rfind("$HOME/", 0) == 0) return home / value.substr(6);
        if (!value.empty() && value[0] == '/') return value;
    }
    return {};
}

// The rights a replacing file gets: those of the file it replaces, or those a new file gets.
mode_t modeFor(const std::filesystem::path& file) {
    struct stat existing {};
    if (::stat(file.c_str(), &existing) == 0) return existing.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

std::filesystem::path documentsFolder(Step step) {
    const char* home = std::getenv("HOME");
    if (!home || *home != '/') fail(FailureCode::NOT_FOUND, step, "no home folder to save the document in");
    const std::filesystem::path documents = userDocumentsFolder(home);
    std::error_code error;
    if (!documents.empty() && std::filesystem::is_directory(documents, error)) return documents;
    return home;
}

std::filesystem::path saveNewDocumentFiles(const std::filesystem::path& folder, const std::string& stem,
                                           const std::vector<DocumentPart>& parts, Step step) {
    if (parts.empty()) throw std::invalid_argument("a document of no files");
    for (int n = 1; n <= MOST_NUMBERED_NAMES; ++n) {
        const std::string name = numberedName(stem, n);
        std::vector<std::filesystem::path> made;
        // Each name is claimed with O_EXCL; when one of them is taken, the ones claimed for
        // this number are given back and the next number is tried.
        bool taken = false;
        for (const DocumentPart& part : parts) {
            const std::filesystem::path file = folder / (name + part.extension);
            const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            if (descriptor < 0) {
                const int error = errno;
                for (const auto& claimed : made) ::unlink(claimed.c_str());
                if (error == EEXIST) {
                    taken = true;
                    break;
                }
                failFor(error, file, step);
            }
            try {
                fillNewFile(descriptor, file, part.bytes, step);
            } catch (...) {
                for (const auto& claimed : made) ::unlink(claimed.c_str());
                throw;
            }
            made.push_back(file);
        }
        if (!taken) return made.front();
    }
    const std::string first = parts.empty() ? std::string() : parts.front().extension;
    fail(FailureCode::ALREADY_EXISTS, step, (folder / (stem + first)).string() + " and its numbered names are all taken");
}

DocumentTarget documentTarget(const std::filesystem::path& file, Step step) {
    constexpr int MOST_LINKS = 40;  // as the kernel follows them
    DocumentTarget target{file, file, false};
    // What the name leads to, links followed by the kernel (also those of /proc/self/fd,
    // which name no path).
    struct stat status {};
    if (::stat(file.c_str(), &status) == 0) {
        if (S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode)) {
            target.stream = true;
            return target;
        }
        if (!S_ISREG(status.st_mode)) {
            const char* what = S_ISDIR(status.st_mode)   ? "a folder"
                               : S_ISBLK(status.st_mode) ? "a block device"
                                                         : "a socket";
            fail(FailureCode::ACCESS_DENIED, step, file.string() + ": " + what + ", not a file to write the document into");
        }
    } else if (errno != ENOENT) {
        failFor(errno, file, step);
    }
    // A regular file or none: the path the links lead to, where the new file is made beside it.
    for (int hops = 0;; ++hops) {
        if (::lstat(target.resolved.c_str(), &status) != 0) {
            if (errno == ENOENT) return target;  // made new; a missing folder fails at the write
            failFor(errno, target.resolved, step);
        }
        if (!S_ISLNK(status.st_mode)) return target;
        if (hops == MOST_LINKS) failFor(ELOOP, file, step);
        std::string to(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 255) + 1, '\0');
        const ssize_t length = ::readlink(target.resolved.c_str(), to.data(), to.size());
        if (length < 0) failFor(errno, target.resolved, step);
        to.resize(static_cast<std::size_t>(length));
        const std::filesystem::path pointed(to);
        target.resolved = pointed.is_absolute() ? pointed : target.resolved.parent_path() / pointed;
    }
}

namespace {

// A file of the document on its way: its bytes under a temporary name beside the target.
struct Pending {
    DocumentTarget target;
    const std::string* bytes = nullptr;
    std::string temporary;  // empty for a stream
    enum { WRITTEN, SWAPPED, PLACED } state = WRITTEN;
};

void removeTemporaries(const std::vector<Pending>& pending) {
    for (const Pending& file : pending)
        if (!file.temporary.empty() && file.state == Pending::WRITTEN) ::unlink(file.temporary.c_str());
}

// Puts back what the files placed so far replaced, newest first.
void undoPlaced(std::vector<Pending>& pending) {
    for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
        if (it->state == Pending::SWAPPED) {
            // The old file waits under the temporary name: swapped back, the new one removed.
            if (::renameat2(AT_FDCWD, it->temporary.c_str(), AT_FDCWD, it->target.resolved.c_str(), RENAME_EXCHANGE) == 0)
                ::unlink(it->temporary.c_str());
        } else if (it->state == Pending::PLACED) {
            ::unlink(it->target.resolved.c_str());  // it was not there before
        }
    }
}

void writeStream(const DocumentTarget& target, const std::string& bytes, Step step) {
    const int descriptor = ::open(target.resolved.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) failFor(errno, target.named, step);
    std::size_t done = 0;
    int error = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(descriptor, bytes.data() + done, bytes.size() - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            error = errno;
            break;
        }
        done += static_cast<std::size_t>(put);
    }
    if (::close(descriptor) != 0 && error == 0 && errno != EINTR) error = errno;
    if (error != 0) failFor(error, target.named, step);
}

} // namespace

void writeDocumentFiles(const std::vector<DocumentFile>& files, Step step) {
    std::vector<Pending> pending;
    for (const DocumentFile& file : files) pending.push_back({documentTarget(file.file, step), &file.bytes, {}, Pending::WRITTEN});
    try {
        for (Pending& file : pending) {
            if (file.target.stream) continue;
            const std::filesystem::path& at = file.target.resolved;
            const std::filesystem::path folder = at.has_parent_path() ? at.parent_path() : ".";
            std::string temporary = (folder / ("." + at.filename().string() + ".XXXXXX")).string();
            const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
            if (descriptor < 0) failFor(errno, file.target.named, step);
            file.temporary = temporary;
            ::fchmod(descriptor, modeFor(at));
            fillNewFile(descriptor, temporary, *file.bytes, step);
        }
        // A stream cannot be taken back: it is written once the files are ready.
        for (const Pending& file : pending)
            if (file.target.stream) writeStream(file.target, *file.bytes, step);
    } catch (...) {
        for (Pending& file : pending)
            if (!file.temporary.empty()) ::unlink(file.temporary.c_str());
        throw;
    }
    for (Pending& file : pending) {
        if (file.target.stream) continue;
        const char* from = file.temporary.c_str();
        const char* to = file.target.resolved.c_str();
        // A file that is there is swapped with the new one, so that it can be put back when a
        // later file of the document cannot be placed.
        if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE) == 0) {
            file.state = Pending::SWAPPED;
            continue;
        }
        int error = errno;
        if (error == ENOENT || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP) {
            const bool wasThere = ::access(to, F_OK) == 0;
            if (::rename(from, to) == 0) {
                file.state = wasThere ? Pending::SWAPPED : Pending::PLACED;
                if (wasThere) file.temporary.clear();  // nothing to put back
                continue;
            }
            error = errno;
        }
        undoPlaced(pending);
        removeTemporaries(pending);
        failFor(error, file.target.named, step);
    }
    // Every file is in place: the old ones are let go.
    for (const Pending& file : pending)
        if (file.state == Pending::SWAPPED && !file.temporary.empty()) ::unlink(file.temporary.c_str());
}

void writeDocumentFile(const std::filesystem::path& file, const std::string& bytes, Step step) {
    writeDocumentFiles({{file, bytes}}, step);
}

} // namespace mojitan::pages
