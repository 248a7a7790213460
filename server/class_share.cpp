#include "server/class_share.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "shared/files/failure.h"
#include "shared/files/file_io.h"
#include "shared/files/file_table.h"
#include "shared/files/paths.h"
#include "shared/files/safe_open.h"
#include "shared/records/result_record.h"

namespace mojitan::server {

namespace {

std::string upper(char letter) { return std::string(1, static_cast<char>(letter & ~0x20)); }

// <share root>/<l>: the folder that holds mjtn.
std::filesystem::path driveFolderOf(const std::string& letter) {
    return nativePathOnDrive(resultFolderPath(letter)).parent_path();
}

void createFolderIfMissing(const std::string& cp932Path) {
    try {
        createFolder(cp932Path);
    } catch (const Failure& failure) {
        if (failure.code() != FailureCode::ALREADY_EXISTS) throw;
    }
}

// A new name in a folder is on the disk only once the folder is: flushed after a file or
// folder was made in it, so that a confirmed save survives a power cut whole.
void flushFolder(const std::filesystem::path& native) {
    FileHandle folder(::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder) fail(failureForSystemError(errno), std::source_location::current(), native.string() + ": " + std::strerror(errno));
    if (const int error = flushToDisk(folder.get()); error != 0)
        fail(failureForSystemError(error), std::source_location::current(), native.string() + ": " + std::strerror(error));
}

// The first bytes of a record file that two reads in a row agree on (a read that met a save
// half done is never taken), as many as the file holds up to five; nothing when it is missing.
std::optional<std::string> agreedFirstBytes(const DriveFolder& folder, const std::string& name) {
    FileHandle file;
    try {
        file = folder.openExistingFile(name, O_RDONLY);
    } catch (const Failure& failure) {
        if (failure.code() == FailureCode::NOT_FOUND) return std::nullopt;
        throw;
    }
    std::string previous;
    for (int read = 1; read <= RESULT_READS_BEFORE_GIVING_UP; ++read) {
        std::string current(RESULT_RECORD_LENGTH, '\0');
        std::int64_t got;
        do {
            got = readAt(file.get(), current.data(), current.size(), 0);
        } while (got < 0 && errno == EINTR);
        if (got < 0) fail(failureForSystemError(errno), std::source_location::current(), name + ": " + std::strerror(errno));
        current.resize(static_cast<std::size_t>(got));
        if (read > 1 && current == previous) return current;
        previous = std::move(current);
    }
    return std::string();  // still changing: no result for this look
}

} // namespace

std::optional<std::string> checkRecord(const CurriculumIndex& curriculum, std::string_view fiveBytes) {
    if (fiveBytes.size() != RESULT_RECORD_LENGTH) return "a record is 5 bytes";
    const std::optional<int> strokes = curriculum.strokeCount(fiveBytes.substr(3, 2));
    if (!strokes) return "the kanji is not one of the curriculum";
    const ResultRecord record = ResultRecord::fromBytes(fiveBytes);
    for (int s = *strokes + 1; s <= RECORDED_STROKES; ++s)
        if (record.mistaken(s)) return "a stroke marked beyond the kanji's stroke count";
    return std::nullopt;
}

CheckedLine checkLogLine(const CurriculumIndex& curriculum, int pc, std::string_view bytes) {
    CheckedLine checked;
    if (bytes.size() > LOG_LINE_LIMIT) {
        checked.problem = "a log line is at most " + std::to_string(LOG_LINE_LIMIT) + " bytes";
        return checked;
    }
    if (!bytes.ends_with("\r\n") || bytes.substr(0, bytes.size() - 2).find_first_of("\r\n") != std::string_view::npos) {
        checked.problem = "one line ending in CR LF";
        return checked;
    }
    std::optional<LoggedTest> test = LoggedTest::parse(bytes.substr(0, bytes.size() - 2));
    if (!test) {
        checked.problem = "not a line of the lesson log";
        return checked;
    }
    if (test->line() != bytes) {
        checked.problem = "not written as the programs write a log line";
        return checked;
    }
    if (test->pc != pc) {
        checked.problem = "the line names another PC";
        return checked;
    }
    const std::optional<int> strokes = curriculum.strokeCount(test->kanji);
    if (!strokes) {
        checked.problem = "the kanji is not one of the curriculum";
        return checked;
    }
    if (*strokes != test->strokeCount) {
        checked.problem = "the stroke count is not the kanji's";
        return checked;
    }
    checked.test = std::move(test);
    return checked;
}

bool isDiskFull(const std::exception& failure) {
    const std::string_view what = failure.what();
    return what.find(std::strerror(ENOSPC)) != std::string_view::npos ||
           what.find(std::strerror(EDQUOT)) != std::string_view::npos;
}

// One PC of one class: its writes one at a time, what is known to be on the disk, its line ids.
struct ClassShare::Pc {
    std::mutex mutex;
    bool recordFolderFlushed = false;
    bool logFolderFlushed = false;
    std::optional<LineIdJournal> journal;
};

ClassShare::ClassShare() = default;
ClassShare::~ClassShare() = default;

ClassShare::Pc& ClassShare::pcOf(char driveLetter, int pc) {
    std::lock_guard lock(pcsMutex_);
    std::unique_ptr<Pc>& slot = pcs_[{static_cast<char>(driveLetter | 0x20), pc}];
    if (!slot) slot = std::make_unique<Pc>();
    return *slot;
}

void ClassShare::checkStatus(char driveLetter) const {
    const std::string letter = upper(driveLetter);
    const std::string folderPath = resultFolderPath(letter);
    std::filesystem::path native;
    try {
        DriveFolder folder(folderPath);
        native = nativePathOnDrive(folderPath);
    } catch (const Failure& failure) {
        if (failure.code() != FailureCode::NOT_FOUND) throw;
        native = driveFolderOf(letter);  // mjtn not made yet: the drive's folder
    }
    if (::access(native.c_str(), W_OK | X_OK) != 0)
        fail(failureForSystemError(errno), std::source_location::current(), native.string() + ": " + std::strerror(errno));
}

void ClassShare::saveRecord(char driveLetter, int pc, std::string_view fiveBytes) {
    const std::string letter = upper(driveLetter);
    const std::string pcNumber = std::to_string(pc);
    Pc& state = pcOf(driveLetter, pc);
    std::lock_guard lock(state.mutex);
    const std::string folderPath = resultFolderPath(letter);
    bool madeFolder = false;
    try {
        createFolder(folderPath);
        madeFolder = true;
    } catch (const Failure& failure) {
        if (failure.code() != FailureCode::ALREADY_EXISTS) throw;
    }
    if (madeFolder) flushFolder(driveFolderOf(letter));  // which now holds mjtn
    // In place in one write, as the pupil program saves (never a rename: a native teacher's
    // reads on the share must never miss the file), then on the disk.
    RecordFile file(resultFilePath(letter, pcNumber), RESULT_RECORD_LENGTH);
    file.write(1, fiveBytes);
    file.flush();
    file.close();
    if (!state.recordFolderFlushed) {
        flushFolder(nativePathOnDrive(folderPath));
        state.recordFolderFlushed = true;
    }
}

ClassShare::Appended ClassShare::appendLine(char driveLetter, int pc, std::string_view lineId, const LoggedTest& test) {
    const std::string letter = upper(driveLetter);
    const std::string pcNumber = std::to_string(pc);
    Pc& state = pcOf(driveLetter, pc);
    std::lock_guard lock(state.mutex);
    const std::string logPath = resultLogPath(letter, pcNumber);
    const std::string line = test.line();
    if (!state.journal) state.journal.emplace(static_cast<char>(letter[0]), pc);
    // A page never sends one id for two lines: nothing of such a request goes in.
    if (state.journal->heldForAnotherLine(lineId, line)) return Appended::IdOfAnotherLine;
    const std::optional<std::int64_t> sent = state.journal->offsetOf(lineId);
    if (sent) {
        // Sent before: there when the log holds the line from where the log ended then.
        const std::optional<std::string> log = readResultLog(letter, pcNumber);
        if (log && static_cast<std::size_t>(*sent) <= log->size() &&
            log->find(line, static_cast<std::size_t>(*sent)) != std::string::npos)
            return Appended::Before;
    }
    createFolderIfMissing(resultFolderPath(letter));
    createFolderIfMissing(resultLogFolderPath(letter));
    if (!sent) {
        std::int64_t size = 0;
        try {
            FileHandle log = openExistingFileOnDrive(logPath, O_RDONLY);
            size = fileSizeOf(log.get());
        } catch (const Failure& failure) {
            if (failure.code() != FailureCode::NOT_FOUND) throw;
        }
        state.journal->remember(lineId, line, size < 0 ? 0 : size);
    }
    appendResultLog(letter, test);
    if (!state.logFolderFlushed) {
        flushFolder(nativePathOnDrive(resultLogFolderPath(letter)));
        flushFolder(nativePathOnDrive(resultFolderPath(letter)));
        state.logFolderFlushed = true;
    }
    return Appended::Now;
}

std::string ClassShare::recordsTable(char driveLetter) const {
    const std::string letter = upper(driveLetter);
    std::string table(RECORDS_TABLE_BYTES, '\0');
    // The drive's folder must be there (72 otherwise); a missing mjtn is a class without
    // results. The folder is walked to once for the 40 files.
    std::optional<DriveFolder> folder;
    try {
        folder.emplace(resultFolderPath(letter));
    } catch (const Failure& failure) {
        if (failure.code() == FailureCode::NOT_FOUND) return table;
        throw;
    }
    for (int pc = 1; pc <= PC_COUNT; ++pc) {
        const std::optional<std::string> bytes = agreedFirstBytes(*folder, std::to_string(pc) + ".dat");
        if (!bytes) continue;
        const std::size_t at = static_cast<std::size_t>(pc - 1) * 6;
        table[at] = static_cast<char>(bytes->size());
        table.replace(at + 1, bytes->size(), *bytes);
    }
    return table;
}

std::optional<std::string> ClassShare::readLog(char driveLetter, int pc) const {
    const std::string letter = upper(driveLetter);
    // A missing drive folder fails with 72; a missing mjtn, log folder or log is no log.
    return readResultLog(letter, std::to_string(pc));
}

} // namespace mojitan::server
