/*
 * Passes each call straight to its POSIX counterpart, once: a short count or an EINTR goes back to
 * the caller, which must go on or retry itself.
 */
#include "shared/files/file_io.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace mojitan {

// The file position stays where it was, so a readSome on the same descriptor is not disturbed.
std::int64_t readAt(int descriptor, void* buffer, std::size_t count, std::int64_t offset) {
    return ::pread(descriptor, buffer, count, static_cast<off_t>(offset));
}

// On Linux a descriptor opened with O_APPEND makes pwrite append whatever the offset, so writing
// by position needs one opened without it.
std::int64_t writeAt(int descriptor, const void* buffer, std::size_t count, std::int64_t offset) {
    return ::pwrite(descriptor, buffer, count, static_cast<off_t>(offset));
}

std::int64_t readSome(int descriptor, void* buffer, std::size_t count) { return ::read(descriptor, buffer, count); }

std::int64_t writeSome(int descriptor, const void* buffer, std::size_t count) {
    return ::write(descriptor, buffer, count);
}

std::int64_t fileSizeOf(int descriptor) {
    struct stat status {};
    return ::fstat(descriptor, &status) == 0 ? static_cast<std::int64_t>(status.st_size) : -1;
}

int truncateTo(int descriptor, std::int64_t size) {
    return ::ftruncate(descriptor, static_cast<off_t>(size)) == 0 ? 0 : errno;
}

int flushToDisk(int descriptor) { return ::fsync(descriptor) == 0 ? 0 : errno; }

int closeDescriptor(int descriptor) { return ::close(descriptor); }

std::tm localCalendarTime(std::time_t seconds) {
    std::tm local{};
    ::localtime_r(&seconds, &local);
    return local;
}

} // namespace mojitan
