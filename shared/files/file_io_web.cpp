#include "shared/files/file_io.h"

#include <emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>

#include "shared/files/class_server_web.h"

// The page's files are emscripten's in-memory ones, lost with the page: what the programs
// write to the class's drive reaches the class through the server (class_server_web.h) when
// the file is flushed or closed, and only the server's confirmation makes the write count.

namespace mojitan {

namespace {

EM_JS(int, pagePathOfDescriptor, (int descriptor, char* out, int size), {
    let stream = null;
    try { stream = FS.getStream(descriptor); } catch (error) { return 0; }
    if (!stream || !stream.path) return 0;
    stringToUTF8(stream.path, out, size);
    return 1;
});

// What has been written to a class file and not yet confirmed by the server.
struct Unsent {
    ClassFile file;
    std::string written;
};
std::map<int, Unsent>& unsentFiles() {
    static std::map<int, Unsent> files;
    return files;
}

void noteWritten(int descriptor, const void* buffer, std::int64_t count) {
    if (count <= 0) return;
    auto& files = unsentFiles();
    auto found = files.find(descriptor);
    if (found == files.end()) {
        char path[512];
        if (!pagePathOfDescriptor(descriptor, path, sizeof path)) return;
        const std::optional<ClassFile> file = classFileAt(path);
        if (!file) return;
        found = files.emplace(descriptor, Unsent{*file, {}}).first;
    }
    found->second.written.append(static_cast<const char*>(buffer), static_cast<std::size_t>(count));
}

// The last line of what was written (a log's append may begin with the header or a line end).
std::string lastLine(const std::string& written) {
    std::size_t end = written.size();
    if (end >= 1 && written[end - 1] == '\n') --end;
    if (end >= 1 && written[end - 1] == '\r') --end;
    const std::size_t start = written.find_last_of("\r\n", end == 0 ? 0 : end - 1);
    return written.substr(start == std::string::npos || end == 0 ? 0 : start + 1);
}

// Sends what is unsent of the file: 0, or the errno of the server's failure.
int send(int descriptor) {
    auto& files = unsentFiles();
    const auto found = files.find(descriptor);
    if (found == files.end()) return 0;
    const Unsent& unsent = found->second;
    int code;
    if (unsent.file.kind == ClassFile::Kind::RECORD) {
        std::string record(5, '\0');
        const ssize_t got = ::pread(descriptor, record.data(), record.size(), 0);
        if (got != static_cast<ssize_t>(record.size())) return EIO;
        code = putClassRecord(unsent.file.pc, record);
    } else {
        code = postClassLogLine(unsent.file.pc, lastLine(unsent.written));
    }
    if (code != 0) return systemErrorForFailureCode(code);
    files.erase(found);
    return 0;
}

} // namespace

std::int64_t readAt(int descriptor, void* buffer, std::size_t count, std::int64_t offset) {
    return ::pread(descriptor, buffer, count, static_cast<off_t>(offset));
}

std::int64_t writeAt(int descriptor, const void* buffer, std::size_t count, std::int64_t offset) {
    const std::int64_t put = ::pwrite(descriptor, buffer, count, static_cast<off_t>(offset));
    noteWritten(descriptor, buffer, put);
    return put;
}

std::int64_t readSome(int descriptor, void* buffer, std::size_t count) { return ::read(descriptor, buffer, count); }

std::int64_t writeSome(int descriptor, const void* buffer, std::size_t count) {
    const std::int64_t put = ::write(descriptor, buffer, count);
    noteWritten(descriptor, buffer, put);
    return put;
}

std::int64_t fileSizeOf(int descriptor) {
    struct stat status {};
    return ::fstat(descriptor, &status) == 0 ? static_cast<std::int64_t>(status.st_size) : -1;
}

// A cut file sends nothing of what was written past the cut (a line written only in part).
int truncateTo(int descriptor, std::int64_t size) {
    if (::ftruncate(descriptor, static_cast<off_t>(size)) != 0) return errno;
    unsentFiles().erase(descriptor);
    return 0;
}

int flushToDisk(int descriptor) { return send(descriptor); }

int closeDescriptor(int descriptor) {
    const int error = send(descriptor);
    unsentFiles().erase(descriptor);
    const int closed = ::close(descriptor);
    if (error != 0) {
        errno = error;
        return -1;
    }
    return closed;
}

std::tm localCalendarTime(std::time_t seconds) {
    std::tm local{};
    ::localtime_r(&seconds, &local);
    return local;
}

} // namespace mojitan
