#include "shared/records/result_log.h"

#include <fcntl.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "shared/files/cp932.h"
#include "shared/files/failure.h"
#include "shared/files/file_io.h"
#include "shared/files/file_table.h"
#include "shared/files/paths.h"
#include "shared/files/safe_open.h"
#include "shared/files/utf8_path.h"
#include "shared/records/result_record.h"

namespace mojitan {

namespace {

constexpr int HIGHEST_PC = 40;
constexpr int HIGHEST_STROKE = RECORDED_STROKES;
constexpr int COLUMNS = 6;

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysIn(int year, int month) {
    static constexpr int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : DAYS[month - 1];
}

// Exactly `digits` decimal digits.
std::optional<int> fixedNumber(std::string_view text, std::size_t digits) {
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
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
    return value;
}

std::string twoDigits(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

// The fields of one line (no line end); nothing for an unclosed or misplaced quote.
std::optional<std::vector<std::string>> csvFields(std::string_view line) {
    std::vector<std::string> fields(1);
    bool quoted = false, wasQuoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c != '"') {
                fields.back() += c;
            } else if (i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == ',') {
            fields.emplace_back();
            wasQuoted = false;
        } else if (c == '"' && fields.back().empty() && !wasQuoted) {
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
    if (!hour || !minute || !second || *hour > 23 || *minute > 59 || *second > 60) return std::nullopt;
    return LogTime{*hour, *minute, *second};
}

std::optional<std::vector<int>> parseStrokes(std::string_view text, int strokeCount) {
    std::vector<int> strokes;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos) end = text.size();
        const auto stroke = plainNumber(text.substr(start, end - start), 1, strokeCount);
        if (!stroke || (!strokes.empty() && *stroke <= strokes.back())) return std::nullopt;
        strokes.push_back(*stroke);
        start = end + 1;
        if (end + 1 == text.size()) return std::nullopt;  // a trailing blank
    }
    return strokes;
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
        if (failure.code() != FailureCode::ALREADY_EXISTS) throw;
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
    return test;
}

std::string LoggedTest::line() const {
    std::string strokes;
    for (int s : wrongStrokes) strokes += (strokes.empty() ? "" : " ") + std::to_string(s);
    return date.text() + " " + twoDigits(time.hour) + ":" + twoDigits(time.minute) + ":" + twoDigits(time.second) +
           "," + std::to_string(pc) + "," + csvField(kanji) + "," + std::to_string(strokeCount) + "," + strokes + "," +
           std::to_string(unloggedBefore) + "\r\n";
}

std::optional<LoggedTest> LoggedTest::parse(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const auto fields = csvFields(line);
    if (!fields || fields->size() != COLUMNS) return std::nullopt;
    const std::string& stamp = (*fields)[0];
    if (stamp.size() != 19 || stamp[10] != ' ') return std::nullopt;
    LoggedTest test;
    const auto date = LogDate::parse(std::string_view(stamp).substr(0, 10));
    const auto time = parseTime(std::string_view(stamp).substr(11));
    const auto pc = plainNumber((*fields)[1], 1, HIGHEST_PC);
    const auto strokeCount = plainNumber((*fields)[3], 0, HIGHEST_STROKE);
    const auto unlogged = plainNumber((*fields)[5], 0, 999'999'999);
    if (!date || !time || !pc || !strokeCount || !unlogged || (*fields)[2].empty()) return std::nullopt;
    const auto strokes = parseStrokes((*fields)[4], *strokeCount);
    if (!strokes) return std::nullopt;
    test.date = *date;
    test.time = *time;
    test.pc = *pc;
    test.kanji = (*fields)[2];
    test.strokeCount = *strokeCount;
    test.wrongStrokes = *strokes;
    test.unloggedBefore = *unlogged;
    return test;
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
    static const std::string header = "日時,PC,漢字,画数,まちがえた画,記録もれ\r\n"_sj;
    return header;
}

std::string resultLogFolderPath(std::string_view driveLetter, std::source_location step) {
    return resultFolderPath(driveLetter, step) + "\\log";
}

std::string resultLogPath(std::string_view driveLetter, std::string_view pcNumber, std::source_location step) {
    // The record's name checks the PC number: "1" to "40", nothing that could leave the folder.
    resultFilePath(driveLetter, pcNumber, step);
    return resultLogFolderPath(driveLetter, step) + "\\" + std::string(pcNumber) + ".csv";
}

void appendResultLog(std::string_view driveLetter, const LoggedTest& test, std::source_location step) {
    const std::string cp932Path = resultLogPath(driveLetter, std::to_string(test.pc), step);
    const std::filesystem::path path = nativePathOnDrive(cp932Path, step);
    constexpr int APPEND = O_RDWR | O_APPEND;  // created when missing
    int fd;
    try {
        fd = openLog(cp932Path, APPEND, step);
    } catch (const Failure& failure) {
        // The folders only on the first test: on a share every look is a round trip.
        if (failure.code() != FailureCode::NOT_FOUND) throw;
        createFolderIfMissing(resultFolderPath(driveLetter, step), step);
        createFolderIfMissing(resultLogFolderPath(driveLetter, step), step);
        fd = openLog(cp932Path, APPEND, step);
    }
    Descriptor log{fd};
    const std::int64_t size = fileSizeOf(log.fd);
    if (size < 0) failFromSystem(errno, cp932Path, path, step);
    std::string bytes;
    if (size == 0) {
        bytes = resultLogHeader();
    } else {
        // Only this PC appends to its log, so its end does not move under us.
        char last = '\n';
        if (readAt(log.fd, &last, 1, size - 1) != 1) failFromSystem(errno, cp932Path, path, step);
        if (last != '\n') bytes = "\r\n";
    }
    bytes += test.line();
    // One write: a reader sees the line whole or, at worst, a last line cut off.
    std::int64_t put;
    do {
        put = writeSome(log.fd, bytes.data(), bytes.size());
    } while (put < 0 && errno == EINTR);
    if (put < 0) failFromSystem(errno, cp932Path, path, step);
    if (static_cast<std::size_t>(put) != bytes.size())
        fail(FailureCode::PARTIAL_RECORD, step, utf8Of(path) + ": the line was written only in part");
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

ParsedLog parseResultLog(std::string_view bytes, int pc) {
    ParsedLog parsed;
    std::size_t start = 0;
    bool first = true;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) {
            ++parsed.cutOffLines;
            break;
        }
        const std::string_view line = bytes.substr(start, end - start);
        start = end + 1;
        std::string_view headerLine = resultLogHeader();
        headerLine.remove_suffix(2);  // CR LF
        const bool header = first && (line == headerLine || (line.ends_with('\r') && line.substr(0, line.size() - 1) == headerLine));
        first = false;
        if (header || line.empty() || line == "\r") continue;
        auto test = LoggedTest::parse(line);
        if (test && test->pc == pc) {
            parsed.tests.push_back(std::move(*test));
        } else {
            ++parsed.unreadableLines;
        }
    }
    return parsed;
}

} // namespace mojitan
