#include "server/line_ids.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <sstream>

#include "shared/files/failure.h"
#include "shared/files/file_io.h"
#include "shared/files/file_table.h"
#include "shared/files/safe_open.h"

namespace mojitan::server {

namespace {

// An entry is about 90 bytes; a PC's year of lessons stays far below this. Past it only the
// end of the file is read (the newest entries).
constexpr std::int64_t JOURNAL_READ_LIMIT = 4 * 1024 * 1024;

LogDate dateOf(std::time_t seconds) {
    const std::tm local = localCalendarTime(seconds);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

[[noreturn]] void failFromSystem(int error, const std::string& what) {
    fail(failureForSystemError(error), std::source_location::current(), what + ": " + std::strerror(error));
}

} // namespace

bool isLineId(std::string_view id) {
    if (id.size() < 16 || id.size() > 64) return false;
    for (char c : id)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
            return false;
    return true;
}

std::string LineIdJournal::pathFor(char driveLetter, int pc) {
    return resultLogPath(std::string(1, driveLetter), std::to_string(pc)) + ".ids";
}

LineIdJournal::LineIdJournal(char driveLetter, int pc) : path_(pathFor(driveLetter, pc)) {
    const std::time_t now = std::time(nullptr);
    loadedOn_ = dateOf(now);
    const LogDate yesterday = dateOf(now - 24 * 60 * 60);
    FileHandle file;
    try {
        file = openExistingFileOnDrive(path_, O_RDONLY);
    } catch (const Failure& failure) {
        if (failure.code() == FailureCode::NOT_FOUND) return;
        throw;
    }
    const std::int64_t size = fileSizeOf(file.get());
    if (size < 0) failFromSystem(errno, path_);
    const std::int64_t from = size > JOURNAL_READ_LIMIT ? size - JOURNAL_READ_LIMIT : 0;
    std::string text(static_cast<std::size_t>(size - from), '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        const std::int64_t n = readAt(file.get(), text.data() + got, text.size() - got, from + static_cast<std::int64_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failFromSystem(errno, path_);
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    text.resize(got);
    // Whole lines only: a last line cut off by a stop in the middle of its write is no entry.
    std::size_t start = from > 0 ? text.find('\n') + 1 : 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) break;
        std::istringstream entry(text.substr(start, end - start));
        std::string date, id;
        std::int64_t offset = -1;
        if (entry >> date >> id >> offset && offset >= 0 && isLineId(id)) {
            const std::optional<LogDate> day = LogDate::parse(date);
            if (day && *day >= yesterday) entries_[id] = Entry{*day, offset};
        }
        start = end + 1;
    }
}

std::optional<std::int64_t> LineIdJournal::offsetOf(std::string_view id) const {
    const auto found = entries_.find(std::string(id));
    if (found == entries_.end()) return std::nullopt;
    return found->second.offset;
}

void LineIdJournal::remember(std::string_view id, std::int64_t logSizeBefore) {
    const std::time_t now = std::time(nullptr);
    const LogDate today = dateOf(now);
    if (today != loadedOn_) {
        // A server that runs for days holds only the ids of today and yesterday.
        const LogDate yesterday = dateOf(now - 24 * 60 * 60);
        std::erase_if(entries_, [&](const auto& entry) { return entry.second.day < yesterday; });
        loadedOn_ = today;
    }
    FileHandle file = openFileOnDrive(path_, O_RDWR);
    const std::int64_t size = fileSizeOf(file.get());
    if (size < 0) failFromSystem(errno, path_);
    std::string entry;
    if (size > 0) {
        char last = '\n';
        if (readAt(file.get(), &last, 1, size - 1) != 1) failFromSystem(errno, path_);
        if (last != '\n') entry = "\n";  // ends an entry cut off by a stop
    }
    entry += today.text() + " " + std::string(id) + " " + std::to_string(logSizeBefore) + "\n";
    std::int64_t put;
    do {
        put = writeAt(file.get(), entry.data(), entry.size(), size);
    } while (put < 0 && errno == EINTR);
    if (put < 0) failFromSystem(errno, path_);
    if (static_cast<std::size_t>(put) != entry.size())
        fail(FailureCode::PARTIAL_RECORD, std::source_location::current(), path_ + ": written only in part");
    if (const int error = flushToDisk(file.get()); error != 0) failFromSystem(error, path_);
    entries_[std::string(id)] = Entry{today, logSizeBefore};
}

} // namespace mojitan::server
