// Writing printed documents to files.
#include "teacher/document_file.h"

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

namespace mojitan::teacher {

using Step = std::source_location;

namespace {

constexpr int MOST_NUMBERED_NAMES = 999;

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
        const std::string name = n == 1 ? stem : stem + " (" + std::to_string(n) + ")";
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

void writeDocumentFile(const std::filesystem::path& file, const std::string& bytes, Step step) {
    // Written beside the file and renamed over it: a reader sees the old document or the new one.
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    std::string temporary = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
    const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0) failFor(errno, file, step);
    ::fchmod(descriptor, modeFor(file));
    fillNewFile(descriptor, temporary, bytes, step);
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        failFor(error, file, step);
    }
}

} // namespace mojitan::teacher
