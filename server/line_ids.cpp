/*
 * Remembers which line ids a PC has already used, in memory and in a text file beside its log, so
 * that a repeated line can be recognised after a restart too. The constructor loads the entries of
 * yesterday and today; remember adds one and returns when it is flushed to the disk. Usually that
 * is an append, but once the file holds something memory doesn't, fileHoldsOthers_ makes the next
 * entry replace the whole file. The methods take no lock, so calls on one journal must not
 * overlap.
 */
#include "server/line_ids.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <tuple>
#include <vector>
#include <cstring>
#include <ctime>
#include <sstream>

#include "shared/files/failure.h"
#include "shared/files/file_io.h"
#include "shared/files/file_table.h"
#include "shared/files/paths.h"
#include "shared/files/safe_open.h"

namespace mojitan::server {

namespace {

// An entry is about 60 bytes and the file holds about two days of them; past this only the
// end of a file is read (the newest entries), and the next entry rewrites it.
constexpr std::int64_t JOURNAL_READ_LIMIT = 4 * 1024 * 1024;

LogDate dateOf(std::time_t seconds) {
    const std::tm local = localCalendarTime(seconds);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

[[noreturn]] void failFromSystem(int error, const std::string& what) {
    fail(failureForSystemError(error), std::source_location::current(), what + ": " + std::strerror(error));
}

// FNV-1a of the line, 16 hex digits: enough to tell two lines of one PC apart.
std::string hashOf(std::string_view line) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    // Unsigned, so that bytes from 0x80 up give the same hash whether or not the platform's char
    // is signed.
    for (unsigned char c : line) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

bool isLineHash(std::string_view text) {
    return text.size() == 16 && std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string entryLine(std::string_view id, const LogDate& day, std::int64_t offset, const std::string& lineHash) {
    std::string text = day.text() + " " + std::string(id) + " " + std::to_string(offset);
    // An entry that was read without a usable hash is written back without one, not with a made-up
    // value.
    if (!lineHash.empty()) text += " " + lineHash;
    return text + "\n";
}

void writeWhole(int descriptor, const std::string& text, std::int64_t at, const std::string& path) {
    std::int64_t put;
    do {
        // A signal before any byte is written is no failure, so the write is simply tried again at
        // the same place.
        put = writeAt(descriptor, text.data(), text.size(), at);
    } while (put < 0 && errno == EINTR);
    if (put < 0) failFromSystem(errno, path);
    if (static_cast<std::size_t>(put) != text.size())
        fail(FailureCode::PARTIAL_RECORD, std::source_location::current(), path + ": written only in part");
}

} // namespace

bool isLineId(std::string_view id) {
    // The allowed characters leave out spaces and line ends, which separate the fields and entries
    // of the journal.
    if (id.size() < 16 || id.size() > 64) return false;
    for (char c : id)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
            return false;
    return true;
}

std::string LineIdJournal::pathFor(char driveLetter, int pc) {
    return resultLogPath(std::string(1, driveLetter), std::to_string(pc)) + ".ids";
}

LineIdJournal::LineIdJournal(char driveLetter, int pc, Clock clock)
    : path_(pathFor(driveLetter, pc)), clock_(std::move(clock)) {
    heldFrom_ = dateOf(clock_() - 24 * 60 * 60);
    FileHandle file;
    try {
        file = openExistingFileOnDrive(path_, O_RDONLY);
    } catch (const Failure& failure) {
        // No file yet means no ids yet. Other failures go on to the caller, because a journal that
        // can't be read must not pass for an empty one.
        if (failure.code() == FailureCode::NOT_FOUND) return;
        throw;
    }
    const std::int64_t size = fileSizeOf(file.get());
    if (size < 0) failFromSystem(errno, path_);
    // Of a file of 5 MiB the first 1 MiB is skipped and the last 4 MiB are read.
    const std::int64_t from = size > JOURNAL_READ_LIMIT ? size - JOURNAL_READ_LIMIT : 0;
    fileHoldsOthers_ = from > 0;
    std::string text(static_cast<std::size_t>(size - from), '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        const std::int64_t n = readAt(file.get(), text.data() + got, text.size() - got, from + static_cast<std::int64_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failFromSystem(errno, path_);
        // The file turned out shorter than its size said; what was read is used.
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    text.resize(got);
    // Whole lines only: a last line cut off by a stop in the middle of its write is no entry.
    std::size_t start = from > 0 ? text.find('\n') + 1 : 0;
    // After a skipped beginning, start is past the first line end, because the cut may fall inside
    // an entry. With no line end at all, find gives npos, and npos + 1 wraps round to 0.
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            fileHoldsOthers_ = true;
            break;
        }
        std::istringstream entry(text.substr(start, end - start));
        std::string date, id, hash;
        std::int64_t offset = -1;
        bool held = false;
        if (entry >> date >> id >> offset && offset >= 0 && isLineId(id)) {
            // A missing or damaged hash doesn't cost the entry: its id and offset still count, and
            // it just can't be compared with another line.
            if (!(entry >> hash) || !isLineHash(hash)) hash.clear();
            const std::optional<LogDate> day = LogDate::parse(date);
            if (day && *day >= heldFrom_) {
                // For an id that occurs twice the later entry wins. The earlier one is then
                // surplus in the file, so held stays false and a rewrite follows.
                held = !entries_.contains(id);
                entries_[id] = Entry{*day, offset, hash};
            }
        }
        if (!held) fileHoldsOthers_ = true;
        start = end + 1;
    }
}

std::optional<std::int64_t> LineIdJournal::offsetOf(std::string_view id) const {
    const auto found = entries_.find(std::string(id));
    if (found == entries_.end()) return std::nullopt;
    return found->second.offset;
}

bool LineIdJournal::heldForAnotherLine(std::string_view id, std::string_view line) const {
    const auto found = entries_.find(std::string(id));
    // Without a stored hash a difference can't be shown, so the answer is false, the same as for
    // an unknown id.
    if (found == entries_.end() || found->second.lineHash.empty()) return false;
    return found->second.lineHash != hashOf(line);
}

void LineIdJournal::forgetBefore(const LogDate& day) {
    // The dropped entries are still in the file, so the next entry has to rewrite it.
    if (std::erase_if(entries_, [&](const auto& entry) { return entry.second.day < day; }) > 0) fileHoldsOthers_ = true;
    heldFrom_ = day;
}

void LineIdJournal::remember(std::string_view id, std::string_view line, std::int64_t logSizeBefore) {
    // Read once, so that the day of the entry and the limit for old ones agree even when midnight
    // passes during the call.
    const std::time_t now = clock_();
    // A server that runs for days holds only the ids of today and yesterday.
    if (const LogDate yesterday = dateOf(now - 24 * 60 * 60); yesterday != heldFrom_) forgetBefore(yesterday);
    const Entry entry{dateOf(now), logSizeBefore, hashOf(line)};
    if (fileHoldsOthers_) {
        // rewrite() writes what entries_ holds, so the new entry must go in first. The copy puts
        // the map back if writing fails, and the id isn't taken for remembered.
        std::unordered_map<std::string, Entry> before = entries_;
        entries_[std::string(id)] = entry;
        try {
            rewrite();
        } catch (...) {
            entries_ = std::move(before);
            throw;
        }
        fileHoldsOthers_ = false;
        return;
    }
    // On the disk before it is in memory: if the append throws, entries_ stays as it was.
    append(entryLine(id, entry.day, entry.offset, entry.lineHash));
    entries_[std::string(id)] = entry;
}

void LineIdJournal::append(const std::string& text) {
    FileHandle file = openFileOnDrive(path_, O_RDWR);
    const std::int64_t size = fileSizeOf(file.get());
    if (size < 0) failFromSystem(errno, path_);
    std::string entry;
    if (size > 0) {
        char last = '\n';
        if (readAt(file.get(), &last, 1, size - 1) != 1) failFromSystem(errno, path_);
        if (last != '\n') {
            // Without the line end, the new entry would run on from the broken one and neither
            // could be read.
            entry = "\n";  // ends an entry cut off by a stop; the next entry rewrites the file
            fileHoldsOthers_ = true;
        }
    }
    entry += text;
    writeWhole(file.get(), entry, size, path_);
    // remember() returns after this flush, so an id it accepted is also there after a power cut.
    if (const int error = flushToDisk(file.get()); error != 0) failFromSystem(error, path_);
}

void LineIdJournal::rewrite() {
    // Oldest first, as they were appended.
    std::vector<std::pair<const std::string*, const Entry*>> held;
    // The pointers lead into entries_, which must not change until the text is built.
    held.reserve(entries_.size());
    for (const auto& [id, entry] : entries_) held.emplace_back(&id, &entry);
    std::sort(held.begin(), held.end(), [](const auto& a, const auto& b) {
        // Day comes first because an offset alone doesn't give the age; the id settles ties, so
        // the same entries give the same file.
        return std::tie(a.second->day, a.second->offset, *a.first) < std::tie(b.second->day, b.second->offset, *b.first);
    });
    std::string text;
    for (const auto& [id, entry] : held) text += entryLine(*id, entry->day, entry->offset, entry->lineHash);

    const std::string newPath = path_ + ".new";
    {
        FileHandle file = openFileOnDrive(newPath, O_RDWR);
        // An earlier rewrite that was interrupted may have left a longer file, whose end would
        // remain behind the new text.
        if (truncateTo(file.get(), 0) != 0) failFromSystem(errno, newPath);
        writeWhole(file.get(), text, 0, newPath);
        // Flushed before the rename, so that the journal's name never leads to contents that
        // aren't on the disk yet. Until the rename the old journal stays whole.
        if (const int error = flushToDisk(file.get()); error != 0) failFromSystem(error, newPath);
    }
    const std::filesystem::path from = nativePathOnDrive(newPath), to = nativePathOnDrive(path_);
    if (::rename(from.c_str(), to.c_str()) != 0) failFromSystem(errno, path_);
    // The new name is on the disk once the folder is.
    FileHandle folder(::open(to.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder) failFromSystem(errno, to.parent_path().string());
    if (const int error = flushToDisk(folder.get()); error != 0) failFromSystem(error, to.parent_path().string());
}

} // namespace mojitan::server
