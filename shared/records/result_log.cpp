#include "shared/records/result_log.h"

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <chrono>
#include <ctime>
#include <thread>

#include "shared/files/cp932.h"
#include "shared/files/failure.h"
#include "shared/files/file_io.h"
#include "shared/files/file_table.h"
#include "shared/files/paths.h"
#include "shared/files/safe_open.h"
#include "shared/files/utf8_path.h"
#include "shared/records/host_name.h"
#include "shared/records/result_record.h"

namespace mojitan {

namespace {

// Has to agree with the limit that resultFilePath enforces in result_record.cpp: if this one were
// lower, lines of the highest PCs would be written but counted as unreadable later.
constexpr int HIGHEST_PC = 40;
constexpr int HIGHEST_STROKE = RECORDED_STROKES;
// LoggedTest::line, LoggedTest::parse and the header text share this number and the column order,
// so a new column means changing all of them together.
constexpr int COLUMNS = 6;

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must already be 1 to 12, because it indexes the table.
int daysIn(int year, int month) {
    static constexpr int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : DAYS[month - 1];
}

// Exactly `digits` decimal digits.
std::optional<int> fixedNumber(std::string_view text, std::size_t digits) {
    // The callers ask for two or four digits, so the sum below cannot overflow an int.
    if (text.size() != digits) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// A plain decimal number, no sign, blank or leading zero, within [low, high].
std::optional<int> plainNumber(std::string_view text, int low, int high) {
    if (text.empty() || text.size() > 9 || (text.size() > 1 && text[0] == '0')) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');  // nine digits at most: no overflow
    }
    if (value < low || value > high) return std::nullopt;
    return value;
}

std::string twoDigits(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

// The fields of one line (no line end); nothing for an unclosed or misplaced quote.
std::optional<std::vector<std::string>> csvFields(std::string_view line) {
    // Starting with one empty field makes the count one more than the separating commas: "a,,b"
    // gives three fields, and a comma at the very end adds an empty one.
    std::vector<std::string> fields(1);
    bool quoted = false, wasQuoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c != '"') {
                fields.back() += c;
            } else if (i + 1 < line.size() && line[i + 1] == '"') {
                // A doubled quote inside quotes stands for one quote, and its second half is
                // skipped. This undoes the doubling done by csvField.
                fields.back() += '"';
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == ',') {
            fields.emplace_back();
            wasQuoted = false;
        } else if (c == '"' && fields.back().empty() && !wasQuoted) {
            // wasQuoted stays set after the closing quote until the next comma, which is how "ab"c
            // gets rejected. A quote in the middle of an unquoted field, as in a"b, is kept as an
            // ordinary character.
            quoted = wasQuoted = true;
        } else if (wasQuoted) {
            return std::nullopt;  // text after a closing quote
        } else {
            fields.back() += c;
        }
    }
    if (quoted) return std::nullopt;
    return fields;
}

std::optional<LogTime> parseTime(std::string_view text) {
    if (text.size() != 8 || text[2] != ':' || text[5] != ':') return std::nullopt;
    const auto hour = fixedNumber(text.substr(0, 2), 2), minute = fixedNumber(text.substr(3, 2), 2),
               second = fixedNumber(text.substr(6, 2), 2);
    // Second 60 is let through because std::tm allows it for a leap second, and now() copies
    // tm_sec unchanged.
    if (!hour || !minute || !second || *hour > 23 || *minute > 59 || *second > 60) return std::nullopt;
    return LogTime{*hour, *minute, *second};
}

struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) closeDescriptor(fd);
    }
    // Closes now and reports what the close reports: a share's client may send the data only now.
    int close() {
        const int result = closeDescriptor(fd);
        fd = -1;
        return result;
    }
};

[[noreturn]] void failFromSystem(int errorNumber, std::string_view cp932Path, const std::filesystem::path& path,
                                 std::source_location step) {
    if ((errorNumber == ENOENT || errorNumber == ENOTDIR) && driveMissing(cp932Path))
        fail(FailureCode::DRIVE_NOT_READY, step, utf8Of(path) + ": the drive's folder is not there");
    fail(failureForSystemError(errorNumber), step, utf8Of(path) + ": " + std::strerror(errorNumber));
}

// The log opened the way of every file on a drive (safe_open.h): no link followed below the
// drive's folder, nothing waited on but a plain file, created with the group's rights.
int openLog(std::string_view cp932Path, int access, std::source_location step) {
    return openFileOnDrive(cp932Path, access, step).release();
}

void createFolderIfMissing(const std::string& cp932Path, std::source_location step) {
    try {
        createFolder(cp932Path, step);
    } catch (const Failure& failure) {
        if (failure.code() == FailureCode::ALREADY_EXISTS) return;
        // Another PC made it at the same moment, and a share's client may answer that with an
        // I/O error: there now, it is the folder wanted.
        for (int look = 0; look < 5; ++look) {
            try {
                DriveFolder made(cp932Path, step);
                return;
            } catch (const Failure&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        throw;
    }
}

} // namespace

std::string LogDate::text() const {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

std::optional<LogDate> LogDate::parse(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const auto year = fixedNumber(text.substr(0, 4), 4), month = fixedNumber(text.substr(5, 2), 2),
               day = fixedNumber(text.substr(8, 2), 2);
    // The month is tested before daysIn uses it, so the order of these conditions matters.
    // 2028-02-29 passes, 2027-02-29 does not.
    if (!year || !month || !day || *year < 1 || *month < 1 || *month > 12 || *day < 1 || *day > daysIn(*year, *month))
        return std::nullopt;
    return LogDate{*year, *month, *day};
}

LogDate LogDate::today() { return LoggedTest::now().date; }

LoggedTest LoggedTest::now() {
    const std::time_t seconds = std::time(nullptr);
    const std::tm local = localCalendarTime(seconds);
    LoggedTest test;
    test.date = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
    test.time = {local.tm_hour, local.tm_min, local.tm_sec};
    test.host = thisHostName();
    return test;
}

std::string LoggedTest::line() const {
    std::string strokes;
    for (int s : wrongStrokes) strokes += (strokes.empty() ? "" : " ") + std::to_string(s);
    return date.text() + " " + twoDigits(time.hour) + ":" + twoDigits(time.minute) + ":" + twoDigits(time.second) +
           "," + std::to_string(pc) + "," + csvField(kanji) + "," + std::to_string(strokeCount) + "," + strokes + "," +
           std::to_string(std::clamp(unloggedBefore, 0, MOST_UNLOGGED_BEFORE)) + (host.empty() ? "" : "," + host) +
           "\r\n";
}

namespace {

// A field of a line, and where the next one starts; fields of a test are never quoted (none of
// them can hold a comma, a quote or a line break), so a quote makes the line one to read the
// slow way (a spreadsheet may quote what it saves).
struct Splitter {
    std::string_view rest;
    bool done = false;
    std::string_view next() {
        const std::size_t comma = rest.find(',');
        std::string_view field = rest.substr(0, comma);
        if (comma == std::string_view::npos) {
            done = true;
            rest = {};
        } else {
            rest.remove_prefix(comma + 1);
        }
        return field;
    }
};

// A host name as the column holds it.
bool isHostName(std::string_view name) {
    if (name.empty() || name.size() > HOST_NAME_LIMIT) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
              c == '.'))
            return false;
    return true;
}

// Exactly one double-byte CP932 character that decodes.
std::optional<unsigned> kanjiCode(std::string_view field) {
    if (field.size() != 2) return std::nullopt;
    const auto lead = static_cast<unsigned char>(field[0]), trail = static_cast<unsigned char>(field[1]);
    if (!isLeadByte(lead) || trail < 0x40 || trail == 0x7F || trail > 0xFC) return std::nullopt;
    const unsigned code = (lead << 8) | trail;
    // Whether it decodes is asked once per code.
    static std::array<std::atomic<signed char>, 0x10000> known{};  // 0 not asked, 1 yes, -1 no
    signed char answer = known[code].load(std::memory_order_relaxed);
    if (answer == 0) {
        try {
            cp932ToUtf8(field);
            answer = 1;
        } catch (const std::invalid_argument&) {
            answer = -1;
        }
        known[code].store(answer, std::memory_order_relaxed);
    }
    if (answer < 0) return std::nullopt;
    return code;
}

std::optional<LogLine> parseFields(std::string_view stamp, std::string_view pcField, std::string_view kanjiField,
                                   std::string_view countField, std::string_view strokesField,
                                   std::string_view unloggedField, std::optional<std::string_view> hostField) {
    if (stamp.size() != 19 || stamp[10] != ' ') return std::nullopt;
    const auto date = LogDate::parse(stamp.substr(0, 10));
    const auto time = parseTime(stamp.substr(11));
    const auto pc = plainNumber(pcField, 1, HIGHEST_PC);
    const auto code = kanjiCode(kanjiField);
    const auto strokeCount = plainNumber(countField, 1, HIGHEST_STROKE);
    const auto unlogged = plainNumber(unloggedField, 0, MOST_UNLOGGED_BEFORE);
    if (!date || !time || !pc || !code || !strokeCount || !unlogged) return std::nullopt;
    if (hostField && !isHostName(*hostField)) return std::nullopt;
    LogLine line;
    // The wrong strokes: ascending, within the stroke count.
    int previous = 0;
    std::size_t at = 0;
    while (at < strokesField.size()) {
        std::size_t blank = strokesField.find(' ', at);
        if (blank == std::string_view::npos) blank = strokesField.size();
        const auto stroke = plainNumber(strokesField.substr(at, blank - at), 1, *strokeCount);
        if (!stroke || *stroke <= previous) return std::nullopt;
        if (blank + 1 == strokesField.size()) return std::nullopt;  // a trailing blank
        line.wrongStrokes |= std::uint32_t{1} << *stroke;
        previous = *stroke;
        at = blank + 1;
    }
    line.date = *date;
    line.time = *time;
    line.pc = *pc;
    line.kanjiCode = *code;
    line.strokeCount = *strokeCount;
    line.unloggedBefore = *unlogged;
    if (hostField) line.host = *hostField;
    return line;
}

} // namespace

std::optional<LogLine> parseLogLine(std::string_view line) {
    if (line.find('"') != std::string_view::npos) {
        // Quoted fields: their text may not be a view into the line, so the host column (the
        // one text a LogLine keeps) must stand unquoted; a quoted host makes the line damaged.
        const auto fields = csvFields(line);
        if (!fields || (fields->size() != COLUMNS && fields->size() != COLUMNS + 1)) return std::nullopt;
        const auto& f = *fields;
        std::optional<std::string_view> host;
        if (f.size() == COLUMNS + 1) {
            const std::size_t last = line.rfind(',');
            host = line.substr(last + 1);
            if (*host != f[COLUMNS]) return std::nullopt;
        }
        return parseFields(f[0], f[1], f[2], f[3], f[4], f[5], host);
    }
    Splitter split{line};
    std::string_view fields[COLUMNS + 1];
    std::size_t count = 0;
    while (!split.done) {
        if (count == COLUMNS + 1) return std::nullopt;
        fields[count++] = split.next();
    }
    if (count != COLUMNS && count != COLUMNS + 1) return std::nullopt;
    return parseFields(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5],
                       count == COLUMNS + 1 ? std::optional<std::string_view>(fields[COLUMNS]) : std::nullopt);
}

std::optional<LogDate> dateOfLine(std::string_view line) {
    if (line.size() < 10) return std::nullopt;
    if (line.size() > 10 && line[10] != ' ' && line[10] != ',') return std::nullopt;
    return LogDate::parse(line.substr(0, 10));
}

std::optional<LoggedTest> LoggedTest::parse(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const auto parsed = parseLogLine(line);
    if (!parsed) return std::nullopt;
    LoggedTest test;
    test.date = parsed->date;
    test.time = parsed->time;
    test.pc = parsed->pc;
    test.kanji = {static_cast<char>(parsed->kanjiCode >> 8), static_cast<char>(parsed->kanjiCode & 0xFF)};
    test.strokeCount = parsed->strokeCount;
    for (int s = 1; s <= parsed->strokeCount; ++s)
        if ((parsed->wrongStrokes >> s) & 1u) test.wrongStrokes.push_back(s);
    test.unloggedBefore = parsed->unloggedBefore;
    test.host = std::string(parsed->host);
    return test;
}

std::string hostNameColumn(std::string_view systemName) {
    std::string name(systemName.substr(0, HOST_NAME_LIMIT));
    for (char& c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
              c == '.'))
            c = '_';
    return name;
}

std::string csvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

const std::string& resultLogHeader() {
    static const std::string header = "日時,PC,漢字,画数,まちがえた画,記録もれ,パソコン名\r\n"_sj;
    return header;
}

const std::string& resultLogHeaderWithoutHost() {
    static const std::string header = "日時,PC,漢字,画数,まちがえた画,記録もれ\r\n"_sj;
    return header;
}

bool isResultLogHeader(std::string_view line) {
    for (const std::string* header : {&resultLogHeader(), &resultLogHeaderWithoutHost()})
        if (line == std::string_view(*header).substr(0, header->size() - 2)) return true;
    return false;
}

std::string resultLogFolderPath(std::string_view driveLetter, std::source_location step) {
    return resultFolderPath(driveLetter, step) + "\\log";
}

std::string resultLogPath(std::string_view driveLetter, std::string_view pcNumber, std::source_location step) {
    // The record's name checks the PC number: "1" to "40", nothing that could leave the folder.
    resultFilePath(driveLetter, pcNumber, step);
    return resultLogFolderPath(driveLetter, step) + "\\" + std::string(pcNumber) + ".csv";
}

std::optional<Failure> resultLogFolderProblem(std::string_view driveLetter, std::source_location step) {
    const std::string folderPath = resultLogFolderPath(driveLetter, step);
    try {
        DriveFolder folder(folderPath, step);
        return std::nullopt;
    } catch (const Failure& failure) {
        if (failure.code() == FailureCode::DRIVE_NOT_READY) throw;
        if (failure.code() != FailureCode::NOT_FOUND) return failure;  // a link of that name
    }
    try {
        openExistingFileOnDrive(folderPath, O_RDONLY, step);
    } catch (const Failure& failure) {
        if (failure.code() == FailureCode::DRIVE_NOT_READY) throw;
        if (failure.code() == FailureCode::NOT_FOUND) return std::nullopt;  // simply not made yet
        return failure;  // a device or the like
    }
    return Failure(FailureCode::ACCESS_DENIED, step,
                   utf8Of(nativePathOnDrive(folderPath, step)) + ": a file, not the log folder");
}

namespace {

// Two PCs set to the same number append to one log, and on a share an append is not one step
// for the server: each client writes where it last saw the end. So an append holds the log's
// lock, the folder "<pc>.csv.lock" beside it: making a folder is one step of the server, which
// makes it for one client only, whatever the clients cache (an exclusive create of a file is
// not: a FUSE client may create over a file it had not seen yet). It is removed after the line
// is written. A lock that stays longer than any append takes was left by a PC that stopped in
// the middle (a power cut): it is taken over. Without the right to make it (the tightest
// rights, where every PC has its own number) the line is appended as before.
class LogLock {
public:
    LogLock(std::string cp932Path, std::source_location step) : path_(std::move(cp932Path)) {
        using Clock = std::chrono::steady_clock;
        constexpr auto STALE = std::chrono::seconds(5);
        constexpr auto POLL = std::chrono::milliseconds(5);
        constexpr int TAKEOVERS = 2;
        for (int takeover = 0;; ++takeover) {
            const auto until = Clock::now() + STALE;
            std::optional<Failure> lastFailure;
            bool taken = false;
            do {
                try {
                    createFolderOnDrive(path_, step);
                    held_ = true;
                    return;
                } catch (const Failure& failure) {
                    if (failure.code() == FailureCode::ACCESS_DENIED) return;  // no right to make it
                    // A share's client may answer a folder made meanwhile by another PC with
                    // an I/O error instead of "exists": looked at again, as a taken lock is.
                    if (failure.code() != FailureCode::ALREADY_EXISTS && failure.code() != FailureCode::DRIVE_NOT_READY &&
                        failure.code() != FailureCode::FILE_SYSTEM_ERROR)
                        throw;
                    lastFailure = failure;
                    taken = taken || failure.code() == FailureCode::ALREADY_EXISTS;
                    // A drive that is not there is no lock to wait for.
                    if (failure.code() == FailureCode::DRIVE_NOT_READY && driveMissing(path_)) throw;
                }
                std::this_thread::sleep_for(POLL);
            } while (Clock::now() < until);
            if (!taken) throw *lastFailure;  // never there: the share itself fails
            if (takeover == TAKEOVERS)
                fail(FailureCode::FILE_SYSTEM_ERROR, step,
                     utf8Of(nativePathOnDrive(path_, step)) + ": the log stays locked by another PC of this number");
            std::error_code ignored;
            std::filesystem::remove(nativePathOnDrive(path_, step), ignored);
        }
    }
    ~LogLock() {
        if (!held_) return;
        std::error_code ignored;
        try {
            std::filesystem::remove(nativePathOnDrive(path_, std::source_location::current()), ignored);
        } catch (...) {
        }
    }
    LogLock(const LogLock&) = delete;
    LogLock& operator=(const LogLock&) = delete;

private:
    std::string path_;
    bool held_ = false;
};

} // namespace

void appendResultLog(std::string_view driveLetter, const LoggedTest& test, std::source_location step) {
    const std::string cp932Path = resultLogPath(driveLetter, std::to_string(test.pc), step);
    const std::string lockPath = cp932Path + ".lock";
    const std::filesystem::path path = nativePathOnDrive(cp932Path, step);
    // Written at the end the server has: a client's own idea of the end (what O_APPEND takes)
    // may be old on a share where another PC of this number appended since.
    constexpr int APPEND = O_RDWR;  // created when missing
    std::optional<LogLock> lock;
    try {
        lock.emplace(lockPath, step);
    } catch (const Failure& failure) {
        // The folders only on the first test: on a share every look is a round trip.
        if (failure.code() != FailureCode::NOT_FOUND) throw;
        createFolderIfMissing(resultFolderPath(driveLetter, step), step);
        createFolderIfMissing(resultLogFolderPath(driveLetter, step), step);
        try {
            lock.emplace(lockPath, step);
        } catch (const Failure& again) {
            // Still not found with the folders made: something else has the log folder's name.
            if (again.code() != FailureCode::NOT_FOUND) throw;
            if (std::optional<Failure> wrong = resultLogFolderProblem(driveLetter, step)) throw *wrong;
            throw;
        }
    }
    const int fd = openLog(cp932Path, APPEND, step);
    Descriptor log{fd};
    const std::int64_t size = fileSizeOf(log.fd);
    if (size < 0) failFromSystem(errno, cp932Path, path, step);
    std::string bytes;
    if (size == 0) {
        bytes = resultLogHeader();
    } else {
        // The lock keeps every other PC of this number from appending meanwhile.
        char last = '\n';
        if (readAt(log.fd, &last, 1, size - 1) != 1) failFromSystem(errno, cp932Path, path, step);
        // Cut right after its CR, the line needs only its LF.
        if (last == '\r') bytes = "\n";
        else if (last != '\n') bytes = "\r\n";
    }
    bytes += test.line();
    // One write: a reader sees the line whole or, at worst, a last line cut off.
    std::int64_t put;
    do {
        put = writeAt(log.fd, bytes.data(), bytes.size(), size);
    } while (put < 0 && errno == EINTR);
    if (put < 0) failFromSystem(errno, cp932Path, path, step);
    if (static_cast<std::size_t>(put) != bytes.size()) {
        // A full disk took only the start of the line: the log goes back to its end before
        // (the lock keeps every other writer of this number out meanwhile), so that no half
        // line stays in it. Where the share refuses that, the cut line stays, a line of its own.
        (void)truncateTo(log.fd, size);
        fail(FailureCode::PARTIAL_RECORD, step, utf8Of(path) + ": the line was written only in part");
    }
    // On the server before the lock goes, so that the next PC of this number finds it there.
    if (const int error = flushToDisk(log.fd); error != 0) failFromSystem(error, cp932Path, path, step);
    if (log.close() != 0 && errno != EINTR) failFromSystem(errno, cp932Path, path, step);
}

std::optional<std::string> readResultLog(std::string_view driveLetter, std::string_view pcNumber,
                                         std::source_location step) {
    const std::string cp932Path = resultLogPath(driveLetter, pcNumber, step);
    const std::filesystem::path path = nativePathOnDrive(cp932Path, step);
    int fd;
    try {
        fd = openExistingFileOnDrive(cp932Path, O_RDONLY, step).release();
    } catch (const Failure& failure) {
        if (failure.code() == FailureCode::NOT_FOUND) return std::nullopt;
        throw;
    }
    Descriptor log{fd};
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const std::int64_t got = readSome(log.fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) failFromSystem(errno, cp932Path, path, step);
        if (got == 0) break;
        if (bytes.size() + static_cast<std::size_t>(got) > LOG_READ_LIMIT)
            fail(FailureCode::FIELDS_TOO_LONG, step, utf8Of(path) + ": larger than a log can grow in a school year");
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
}

bool readResultLogLines(std::string_view driveLetter, std::string_view pcNumber,
                        const std::function<void(const LogLineSplitter::Line&)>& onLine, std::source_location step) {
    const std::string cp932Path = resultLogPath(driveLetter, pcNumber, step);
    const std::filesystem::path path = nativePathOnDrive(cp932Path, step);
    int fd;
    try {
        fd = openExistingFileOnDrive(cp932Path, O_RDONLY, step).release();
    } catch (const Failure& failure) {
        if (failure.code() == FailureCode::NOT_FOUND) return false;
        throw;
    }
    Descriptor log{fd};
    const std::int64_t size = fileSizeOf(log.fd);
    if (size < 0) failFromSystem(errno, cp932Path, path, step);
    if (static_cast<std::uint64_t>(size) > LOG_READ_LIMIT)
        fail(FailureCode::FIELDS_TOO_LONG, step, utf8Of(path) + ": larger than a log can grow in a school year");
    LogLineSplitter splitter;
    std::vector<char> buffer(256 * 1024);
    std::int64_t left = size;
    while (left > 0) {
        const std::int64_t got =
            readSome(log.fd, buffer.data(), static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(buffer.size()))));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) failFromSystem(errno, cp932Path, path, step);
        if (got == 0) break;  // shortened meanwhile (nothing does that; a server may)
        left -= got;
        splitter.feed(std::string_view(buffer.data(), static_cast<std::size_t>(got)), onLine);
    }
    splitter.finish(onLine);
    return true;
}

ParsedLog parseResultLog(std::string_view bytes, int pc) {
    ParsedLog parsed;
    LogLineSplitter splitter;
    bool first = true;
    const auto take = [&](const LogLineSplitter::Line& line) {
        const bool header = first && !line.tooLong && isResultLogHeader(line.text);
        first = false;
        if (header || (line.text.empty() && !line.tooLong)) return;
        if (line.cutOff) {
            ++parsed.cutOffLines;
            return;
        }
        std::optional<LoggedTest> test;
        if (!line.tooLong) test = LoggedTest::parse(line.text);
        if (test && test->pc == pc) {
            parsed.tests.push_back(std::move(*test));
        } else {
            ++parsed.unreadableLines;
        }
    };
    splitter.feed(bytes, take);
    splitter.finish(take);
    return parsed;
}

} // namespace mojitan
