/*
 * Looks up the system handle behind a C runtime descriptor, makes one Win32 call on it and turns a
 * failure into an errno value. The reading, writing and size calls leave that value in errno and
 * return -1, while truncateTo and flushToDisk return it. Closing goes through the runtime instead,
 * which owns the handle: closing the handle alone would leave the descriptor in use.
 */
#include "shared/files/file_io.h"

#include <io.h>
#include <windows.h>

#include <cerrno>

#include "shared/files/windows_errors.h"

namespace mojitan {

namespace {

// A failed lookup yields -1, which as a HANDLE is INVALID_HANDLE_VALUE, so callers test for that
// and find errno already set to EBADF.
HANDLE handleOf(int descriptor) {
    const intptr_t handle = ::_get_osfhandle(descriptor);
    if (handle == -1) errno = EBADF;
    return reinterpret_cast<HANDLE>(handle);
}

// One call moves at most what a DWORD counts.
DWORD chunk(std::size_t count) { return count > 0x40000000u ? 0x40000000u : static_cast<DWORD>(count); }

// Splits the offset into two 32-bit halves: 0x100000005 gives Offset 5 and OffsetHigh 1.
OVERLAPPED at(std::int64_t offset) {
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
    position.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    return position;
}

} // namespace

std::int64_t readAt(int descriptor, void* buffer, std::size_t count, std::int64_t offset) {
    HANDLE handle = handleOf(descriptor);
    if (handle == INVALID_HANDLE_VALUE) return -1;
    // On a handle opened for synchronous use the call also moves the file position, unlike pread,
    // so a later readSome would go on from the end of this piece.
    OVERLAPPED position = at(offset);
    DWORD got = 0;
    if (!::ReadFile(handle, buffer, chunk(count), &got, &position)) {
        // With a position given, a read that starts at or past the end fails with this error,
        // where pread answers 0.
        if (::GetLastError() == ERROR_HANDLE_EOF) return 0;
        setErrnoFromWindowsError();
        return -1;
    }
    return got;
}

std::int64_t writeAt(int descriptor, const void* buffer, std::size_t count, std::int64_t offset) {
    HANDLE handle = handleOf(descriptor);
    if (handle == INVALID_HANDLE_VALUE) return -1;
    OVERLAPPED position = at(offset);
    DWORD put = 0;
    if (!::WriteFile(handle, buffer, chunk(count), &put, &position)) {
        setErrnoFromWindowsError();
        return -1;
    }
    return put;
}

std::int64_t readSome(int descriptor, void* buffer, std::size_t count) {
    HANDLE handle = handleOf(descriptor);
    if (handle == INVALID_HANDLE_VALUE) return -1;
    DWORD got = 0;
    if (!::ReadFile(handle, buffer, chunk(count), &got, nullptr)) {
        // A pipe whose writer has closed its end gives ERROR_BROKEN_PIPE, which counts as the end
        // of input.
        if (::GetLastError() == ERROR_HANDLE_EOF || ::GetLastError() == ERROR_BROKEN_PIPE) return 0;
        setErrnoFromWindowsError();
        return -1;
    }
    return got;
}

// A handle opened with append rights only (no write rights) writes at the end whatever its
// position, in one step, as O_APPEND does.
std::int64_t writeSome(int descriptor, const void* buffer, std::size_t count) {
    HANDLE handle = handleOf(descriptor);
    if (handle == INVALID_HANDLE_VALUE) return -1;
    DWORD put = 0;
    if (!::WriteFile(handle, buffer, chunk(count), &put, nullptr)) {
        setErrnoFromWindowsError();
        return -1;
    }
    return put;
}

std::int64_t fileSizeOf(int descriptor) {
    HANDLE handle = handleOf(descriptor);
    if (handle == INVALID_HANDLE_VALUE) return -1;
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handle, &size)) {
        setErrnoFromWindowsError();
        return -1;
    }
    return size.QuadPart;
}

int truncateTo(int descriptor, std::int64_t size) {
    HANDLE handle = handleOf(descriptor);
    if (handle == INVALID_HANDLE_VALUE) return EBADF;
    // The end is set through the handle, so the file position need not be moved there first.
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = size;
    if (::SetFileInformationByHandle(handle, FileEndOfFileInfo, &end, sizeof end)) return 0;
    return errnoForWindowsError(::GetLastError());
}

int flushToDisk(int descriptor) {
    HANDLE handle = handleOf(descriptor);
    if (handle == INVALID_HANDLE_VALUE) return EBADF;
    if (::FlushFileBuffers(handle)) return 0;
    // A character device or a pipe has nothing to flush.
    const DWORD error = ::GetLastError();
    if (error == ERROR_INVALID_HANDLE || error == ERROR_INVALID_FUNCTION) return 0;
    return errnoForWindowsError(error);
}

int closeDescriptor(int descriptor) { return ::_close(descriptor); }

std::tm localCalendarTime(std::time_t seconds) {
    // Microsoft's localtime_s takes the result first and the time second, the reverse of
    // localtime_r.
    std::tm local{};
    ::localtime_s(&local, &seconds);
    return local;
}

} // namespace mojitan
