#include "shared/files/file_table.h"

#include <fcntl.h>

#include <array>
#include <optional>
#include <cerrno>
#include <cstring>

#include "shared/files/file_io.h"
#include "shared/files/paths.h"
#include "shared/files/utf8_path.h"

namespace mojitan {

namespace {

struct OpenFile {
    std::optional<TextFile> text;
    std::optional<RecordFile> record;
    bool open() const { return text || record; }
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
    if (slot.open()) fail(FailureCode::FILE_ALREADY_OPEN, step, "file number " + std::to_string(number) + " is open");
    return slot;
}

RecordFile& recordFileFor(int number, std::source_location step) {
    OpenFile& slot = slotFor(number, step);
    if (!slot.open()) fail(FailureCode::FILE_NOT_OPEN, step, "file number " + std::to_string(number) + " is not open");
    if (!slot.record)
        fail(FailureCode::READ_PAST_END, step, "file number " + std::to_string(number) + " is not a record file");
    return *slot.record;
}

[[noreturn]] void failFromSystem(int errorNumber, const std::string& what, std::source_location step) {
    fail(failureForSystemError(errorNumber), step, what + ": " + std::strerror(errorNumber));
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
    // A link where none is followed (record files), or links in a loop.
    case ELOOP:
        return FailureCode::ACCESS_DENIED;
    case ENAMETOOLONG:
    case EILSEQ:
        return FailureCode::BAD_FILE_NAME;
    case EMFILE:
    case ENFILE:
        return FailureCode::TOO_MANY_FILES;
    case ENOMEM:
        return FailureCode::OUT_OF_MEMORY;
    // A share that went away, a server that is stopped, unreachable or does not answer, a
    // mount whose client is gone, a medium that is not there: the drive is not ready. A
    // network file system reports a server it lost as an input/output error (the FUSE SMB
    // client does so for a stopped server), so EIO is one of these.
    case EIO:
    case ENXIO:
    case ENODEV:
#ifdef ENOMEDIUM
    case ENOMEDIUM:
#endif
#ifdef EHOSTDOWN
    case EHOSTDOWN:
#endif
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
    case ENETRESET:
    case ECONNREFUSED:
    case ECONNRESET:
    case ECONNABORTED:
    case ETIMEDOUT:
#ifdef ESHUTDOWN
    case ESHUTDOWN:
#endif
    case ENOTCONN:
    case ENOLINK:
#ifdef ESTALE
    case ESTALE:
#endif
        return FailureCode::DRIVE_NOT_READY;
    default:
        return FailureCode::FILE_SYSTEM_ERROR;
    }
}

bool TextFile::has(std::size_t i, std::source_location step) {
    while (i >= bytes_.size() && !ended_) {
        const size_t held = bytes_.size();
        bytes_.resize(held + TEXT_PIECE_BYTES);
        std::int64_t got;
        do {
            got = readSome(file_.get(), bytes_.data() + held, TEXT_PIECE_BYTES);
        } while (got < 0 && errno == EINTR);
        const int error = errno;
        bytes_.resize(held + static_cast<size_t>(got > 0 ? got : 0));
        if (got < 0) failFromSystem(error, utf8Of(shown_), step);
        if (got == 0) ended_ = true;
    }
    return i < bytes_.size();
}

void TextFile::forgetBeforeLine() {
    if (lineStart < TEXT_PIECE_BYTES) return;  // not worth moving the rest yet
    bytes_.erase(0, lineStart);
    position -= lineStart;
    lineStart = 0;
}

RecordFile::RecordFile(std::string_view cp932Path, int recordLength, std::source_location step)
    : recordLength_(recordLength) {
    if (recordLength < 1) fail(FailureCode::ARGUMENT_OUT_OF_RANGE, step, "record length below 1");
    // Read and write, created when missing, never truncated; no lock, so the teacher's PC can
    // read while the pupil's PC writes.
    file_ = openFileOnDrive(cp932Path, O_RDWR, step);
}

RecordFile::RecordFile(const DriveFolder& folder, const std::string& name, int recordLength, std::source_location step)
    : recordLength_(recordLength) {
    if (recordLength < 1) fail(FailureCode::ARGUMENT_OUT_OF_RANGE, step, "record length below 1");
    file_ = folder.openFile(name, O_RDWR, step);
}

std::string RecordFile::read(int n, std::source_location step) const {
    if (n < 1) fail(FailureCode::ARGUMENT_OUT_OF_RANGE, step, "record number below 1");
    std::string record(static_cast<size_t>(recordLength_), '\0');
    const std::int64_t offset = static_cast<std::int64_t>(n - 1) * recordLength_;
    std::int64_t got;
    do {
        got = readAt(file_.get(), record.data(), record.size(), offset);
    } while (got < 0 && errno == EINTR);
    if (got < 0) failFromSystem(errno, "reading a record", step);
    if (static_cast<size_t>(got) < record.size())
        fail(FailureCode::READ_PAST_END, step, "record " + std::to_string(n) + " lies beyond the end of the file");
    return record;
}

void RecordFile::write(int n, std::string_view bytes, std::source_location step) {
    if (n < 1) fail(FailureCode::ARGUMENT_OUT_OF_RANGE, step, "record number below 1");
    if (bytes.size() > static_cast<size_t>(recordLength_))
        fail(FailureCode::FIELDS_TOO_LONG, step, "record data longer than the record");
    std::string record(bytes);
    record.resize(static_cast<size_t>(recordLength_), ' ');
    const std::int64_t offset = static_cast<std::int64_t>(n - 1) * recordLength_;
    // One write of the whole record, so a reader sees the old record or the new one.
    std::int64_t put;
    do {
        put = writeAt(file_.get(), record.data(), record.size(), offset);
    } while (put < 0 && errno == EINTR);
    if (put < 0) failFromSystem(errno, "writing a record", step);
    if (static_cast<size_t>(put) != record.size())
        fail(FailureCode::PARTIAL_RECORD, step, "record written only in part");
}

void RecordFile::flush(std::source_location step) {
    if (const int error = flushToDisk(file_.get()); error != 0) failFromSystem(error, "writing a record to the disk", step);
}

void RecordFile::close(std::source_location step) {
    const int descriptor = file_.release();
    // Not retried on EINTR: the descriptor is released either way.
    if (descriptor >= 0 && closeDescriptor(descriptor) != 0 && errno != EINTR) failFromSystem(errno, "closing", step);
}

void openTextFile(int number, std::string_view cp932Path, std::source_location step) {
    OpenFile& slot = freeSlotFor(number, step);
    std::filesystem::path path = nativePath(cp932Path, step);
    slot.text.emplace(openFileToRead(path, step), path);
}

TextFile& openTextFileFor(int number, std::source_location step) {
    OpenFile& slot = slotFor(number, step);
    if (!slot.open()) fail(FailureCode::FILE_NOT_OPEN, step, "file number " + std::to_string(number) + " is not open");
    if (!slot.text)
        fail(FailureCode::READ_PAST_END, step, "file number " + std::to_string(number) + " is not a text file");
    return *slot.text;
}

void openRecordFile(int number, std::string_view cp932Path, int recordLength, std::source_location step) {
    OpenFile& slot = freeSlotFor(number, step);
    slot.record.emplace(cp932Path, recordLength, step);
}

std::string readRecord(int number, int n, std::source_location step) {
    return recordFileFor(number, step).read(n, step);
}

void writeRecord(int number, int n, std::string_view bytes, std::source_location step) {
    recordFileFor(number, step).write(n, bytes, step);
}

void closeFile(int number, std::source_location step) {
    OpenFile& slot = slotFor(number, step);
    std::optional<RecordFile> record = std::move(slot.record);
    slot = OpenFile{};
    if (record) record->close(step);
}

void closeAllFiles() {
    for (OpenFile& slot : fileTable()) slot = OpenFile{};
}

void createFolder(std::string_view cp932Path, std::source_location step) { createFolderOnDrive(cp932Path, step); }

} // namespace mojitan
