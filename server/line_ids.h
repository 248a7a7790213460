#pragma once
// The ids of the log lines the server has appended for one PC, so that a save the page sends
// again (its answer was lost, the tab was reloaded) does not add its line twice. Kept beside
// the log as "<L>:\mjtn\log\<pc>.csv.ids", one entry a line, written before the line itself:
//
//     2026-12-18 5f0c2a9e-7 2042
//
// (the server's date, the id, the log's size just before the line went in). A retried id is
// looked for in the log from that size on: found, the line is there; not found (the server
// stopped between the entry and the line, or the append failed), the line is appended. The
// entries of today and yesterday are held; older ones are left in the file and not read back.

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "shared/records/result_log.h"

namespace mojitan::server {

// 16–64 characters of A-Z a-z 0-9 - _.
bool isLineId(std::string_view id);

class LineIdJournal {
public:
    using Clock = std::function<std::time_t()>;

    // Reads the PC's entries; a missing file is none. `clock` gives the time the entries are
    // dated by (the system's, but for tests).
    LineIdJournal(char driveLetter, int pc, Clock clock = [] { return std::time(nullptr); });

    std::optional<std::int64_t> offsetOf(std::string_view id) const;
    // Whether the id is held for a line other than this one.
    bool heldForAnotherLine(std::string_view id, std::string_view line) const;
    // Writes the entry to the disk before it returns (the log folder exists): appended, or the
    // file rewritten with the held entries when it holds others. Callers serialise the calls
    // of one PC.
    void remember(std::string_view id, std::string_view line, std::int64_t logSizeBefore);

    static std::string pathFor(char driveLetter, int pc);

private:
    struct Entry {
        LogDate day;
        std::int64_t offset = 0;
        std::string lineHash;  // empty in an entry of an older server
    };
    void forgetBefore(const LogDate& day);
    void append(const std::string& entry);
    void rewrite();

    std::string path_;
    Clock clock_;
    std::unordered_map<std::string, Entry> entries_;
    LogDate heldFrom_;        // yesterday, when the entries were last pruned
    bool fileHoldsOthers_ = false;  // lines in the file that are not the held entries
};

} // namespace mojitan::server
