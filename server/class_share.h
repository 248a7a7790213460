#pragma once
// What the pages do to a class's share, each through shared/files and shared/records into
// <share root>/<l>/mjtn/ with the native programs' folders and bytes:
//
//   checkRecord / checkLogLine   what a class accepts (before anything is opened)
//   saveRecord                   the PC's 5-byte record, on the disk before it returns
//   appendLine                   one log line under the log's lock, once per line id
//   recordsTable                 the 40 records for the teacher's table, nothing created
//   readLog                      a PC's log as it stands
//   checkStatus                  the class's drive folder is there and can be written
//
// Failures are Failure with the file layer's codes. Requests run side by side on threads:
// nothing here uses the numbered files, and the writes of one PC are taken one at a time.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "server/curriculum_index.h"
#include "server/line_ids.h"
#include "shared/records/result_log.h"

namespace mojitan::server {

constexpr int PC_COUNT = 40;
// The teacher's table: for PC 1–40 a length byte (0–5) and the record's first five bytes.
constexpr std::size_t RECORDS_TABLE_BYTES = PC_COUNT * 6;

// Why a well-formed body is refused by the class (422), or nothing when it is accepted.
std::optional<std::string> checkRecord(const CurriculumIndex& curriculum, std::string_view fiveBytes);
// A log line: exactly as LoggedTest::line() makes it (CR LF at its end, nothing else), its PC
// column the PC of the request, a kanji of the curriculum with its stroke count.
struct CheckedLine {
    std::optional<LoggedTest> test;
    std::string problem;  // when test is empty
};
CheckedLine checkLogLine(const CurriculumIndex& curriculum, int pc, std::string_view bytes);

// True when the failure is the disk (or the quota) being full.
bool isDiskFull(const std::exception& failure);

class ClassShare {
public:
    ClassShare();
    ~ClassShare();

    // driveLetter: a class letter, lower or upper case; pc 1–40.
    void checkStatus(char driveLetter) const;
    void saveRecord(char driveLetter, int pc, std::string_view fiveBytes);
    enum class Appended { Now, Before, IdOfAnotherLine };
    Appended appendLine(char driveLetter, int pc, std::string_view lineId, const LoggedTest& test);
    std::string recordsTable(char driveLetter) const;
    std::optional<std::string> readLog(char driveLetter, int pc) const;

private:
    struct Pc;
    Pc& pcOf(char driveLetter, int pc);

    std::mutex pcsMutex_;
    std::map<std::pair<char, int>, std::unique_ptr<Pc>> pcs_;
};

} // namespace mojitan::server
