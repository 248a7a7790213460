#pragma once
// The calls on open files whose POSIX and Windows forms differ: reading and writing by
// position or at the file position, the size of a file, closing, and the local calendar
// time. Each answers as its POSIX counterpart does: the bytes moved, or -1 with errno set
// (on Windows the system's error is translated to the errno value of the same meaning, so
// one table turns either into failure codes).

#include <cstddef>
#include <cstdint>
#include <ctime>

namespace mojitan {

std::int64_t readAt(int descriptor, void* buffer, std::size_t count, std::int64_t offset);
std::int64_t writeAt(int descriptor, const void* buffer, std::size_t count, std::int64_t offset);
std::int64_t readSome(int descriptor, void* buffer, std::size_t count);
// At the end of a file opened for appending, else at the file position.
std::int64_t writeSome(int descriptor, const void* buffer, std::size_t count);
std::int64_t fileSizeOf(int descriptor);
// Cuts the file to `size` bytes: 0 or errno.
int truncateTo(int descriptor, std::int64_t size);
// Writes what the system still holds of the file to its disk (or its server): 0 or errno.
int flushToDisk(int descriptor);
int closeDescriptor(int descriptor);

std::tm localCalendarTime(std::time_t seconds);

} // namespace mojitan
