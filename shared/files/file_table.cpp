#include "shared/files/file_table.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "shared/files/paths.h"

namespace mojitan {

namespace {

struct OpenFile {
    enum class Kind { CLOSED, TEXT, RECORD };
    Kind kind = Kind::CLOSED;
    TextFile text;
    int descriptor = -1;
    int recordLength = 0;
};

std::array<OpenFile, LAST_FILE_NUMBER + 1>& fileTable() {
    static std::array<OpenFile, LAST_FILE_NUMBER + 1> table;
    return table;
}

OpenFile& slotFor(int number, std::source_location step) {
    if (number < FIRST_FILE_NUMBER || number > LAST_FILE_NUMBER)
        fail(FailureCode::BAD_FILE_NUMBER, step, "file number " + std::to_string(number));
    return fileTable()[static_cast<size_t>(number)];
}

OpenFile& freeSlotFor(int number, std::source_location step) {
    OpenFile& slot = slotFor(number, step);
    if (slot.kind != OpenFile::Kind::CLOSED)
        fail(FailureCode::FILE_ALREADY_OPEN, step, "file number " + std::to_string(number) + " is open");
    return slot;
}

OpenFile& recordSlotFor(int number, std::source_location step) {
    OpenFile& slot = slotFor(number, step);
    if (slot.kind == OpenFile::Kind::CLOSED)
        fail(FailureCode::FILE_NOT_OPEN, step, "file number " + std::to_string(number) + " is not open");
    if (slot.kind != OpenFile::Kind::RECORD)
        fail(FailureCode::READ_PAST_END, step, "file number " + std::to_string(number) + " is not a record file");
    return slot;
}

[[noreturn]] void failFromSystem(int errorNumber, const std::filesystem::path& path, std::source_location step) {
    fail(failureForSystemError(errorNumber), step, path.string() + ": " + std::strerror(errorNumber));
}

// A failure of an operation on a path whose drive was not looked at first: a path that is
// not there because its drive's folder is not there is a drive that is not ready.
[[noreturn]] void failOnDrive(int errorNumber, std::string_view cp932Path, const std::filesystem::path& path,
                              std::source_location step) {
    if ((errorNumber == ENOENT || errorNumber == ENOTDIR) && driveMissing(cp932Path))
        fail(FailureCode::DRIVE_NOT_READY, step, path.string() + ": the drive's folder is not there");
    failFromSystem(errorNumber, path, step);
}

} // namespace

FailureCode failureForSystemError(int errorNumber) {
    switch (errorNumber) {
    case ENOENT:
    case ENOTDIR:
        return FailureCode::NOT_FOUND;
    case EEXIST:
        return FailureCode::ALREADY_EXISTS;
    case EACCES:
    case EPERM:
    case EROFS:
    // A folder where a file is to be opened: the file cannot be used, as when access is refused.
    case EISDIR:
        return FailureCode::ACCESS_DENIED;
    case ENAMETOOLONG:
    case EILSEQ:
        return FailureCode::BAD_FILE_NAME;
    case EMFILE:
    case ENFILE:
        return FailureCode::TOO_MANY_FILES;
    case ENOMEM:
        return FailureCode::OUT_OF_MEMORY;
    // A share that went away or a medium that is not there: the drive is not ready.
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENOTCONN:
    case ESTALE:
        return FailureCode::DRIVE_NOT_READY;
    default:
        return FailureCode::FILE_SYSTEM_ERROR;
    }
}

void openTextFile(int number, std::string_view cp932Path, std::source_location step) {
    OpenFile& slot = freeSlotFor(number, step);
    std::filesystem::path path = nativePath(cp932Path, step);

    int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) failFromSystem(errno, path, step);
    std::string bytes;
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(descriptor, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            int error = errno;
            ::close(descriptor);
            failFromSystem(error, path, step);
        }
        if (got == 0) break;
        bytes.append(buffer, static_cast<size_t>(got));
    }
    ::close(descriptor);

    slot.kind = OpenFile::Kind::TEXT;
    slot.text = TextFile{std::move(bytes), 0, 0};
}

TextFile& openTextFileFor(int number, std::source_location step) {
    OpenFile& slot = slotFor(number, step);
    if (slot.kind == OpenFile::Kind::CLOSED)
        fail(FailureCode::FILE_NOT_OPEN, step, "file number " + std::to_string(number) + " is not open");
    if (slot.kind != OpenFile::Kind::TEXT)
        fail(FailureCode::READ_PAST_END, step, "file number " + std::to_string(number) + " is not a text file");
    return slot.text;
}

void openRecordFile(int number, std::string_view cp932Path, int recordLength, std::source_location step) {
    OpenFile& slot = freeSlotFor(number, step);
    if (recordLength < 1) fail(FailureCode::ARGUMENT_OUT_OF_RANGE, step, "record length below 1");
    std::filesystem::path path = nativePathOnDrive(cp932Path, step);

    // Read and write, created when missing, never truncated; no lock, so the teacher's PC can
    // read while the pupil's PC writes.
    int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (descriptor < 0) failOnDrive(errno, cp932Path, path, step);
    slot.kind = OpenFile::Kind::RECORD;
    slot.descriptor = descriptor;
    slot.recordLength = recordLength;
}

std::string readRecord(int number, int n, std::source_location step) {
    OpenFile& slot = recordSlotFor(number, step);
    if (n < 1) fail(FailureCode::ARGUMENT_OUT_OF_RANGE, step, "record number below 1");
    std::string record(static_cast<size_t>(slot.recordLength), '\0');
    off_t offset = static_cast<off_t>(n - 1) * slot.recordLength;
    ssize_t got;
    do {
        got = ::pread(slot.descriptor, record.data(), record.size(), offset);
    } while (got < 0 && errno == EINTR);
    if (got < 0) fail(failureForSystemError(errno), step, std::strerror(errno));
    if (static_cast<size_t>(got) < record.size())
        fail(FailureCode::READ_PAST_END, step, "record " + std::to_string(n) + " lies beyond the end of the file");
    return record;
}

void writeRecord(int number, int n, std::string_view bytes, std::source_location step) {
    OpenFile& slot = recordSlotFor(number, step);
    if (n < 1) fail(FailureCode::ARGUMENT_OUT_OF_RANGE, step, "record number below 1");
    if (bytes.size() > static_cast<size_t>(slot.recordLength))
        fail(FailureCode::FIELDS_TOO_LONG, step, "record data longer than the record");
    std::string record(bytes);
    record.resize(static_cast<size_t>(slot.recordLength), ' ');
    off_t offset = static_cast<off_t>(n - 1) * slot.recordLength;
    // One write of the whole record, so a reader sees the old record or the new one.
    ssize_t put;
    do {
        put = ::pwrite(slot.descriptor, record.data(), record.size(), offset);
    } while (put < 0 && errno == EINTR);
    if (put < 0) fail(failureForSystemError(errno), step, std::strerror(errno));
    if (static_cast<size_t>(put) != record.size())
        fail(FailureCode::PARTIAL_RECORD, step, "record written only in part");
}

void closeFile(int number, std::source_location step) {
    OpenFile& slot = slotFor(number, step);
    const int descriptor = slot.descriptor;
    slot = OpenFile{};
    // Not retried on EINTR: the descriptor is released either way.
    if (descriptor >= 0 && ::close(descriptor) != 0 && errno != EINTR)
        fail(failureForSystemError(errno), step, std::string("closing: ") + std::strerror(errno));
}

void closeAllFiles() {
    for (OpenFile& slot : fileTable()) {
        if (slot.descriptor >= 0) ::close(slot.descriptor);
        slot = OpenFile{};
    }
}

void createFolder(std::string_view cp932Path, std::source_location step) {
    std::filesystem::path path = nativePathOnDrive(cp932Path, step);
    if (::mkdir(path.c_str(), 0777) != 0) failOnDrive(errno, cp932Path, path, step);
}

} // namespace mojitan
