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
    // Reads the PC's entries; a missing file is none.
    LineIdJournal(char driveLetter, int pc);

    std::optional<std::int64_t> offsetOf(std::string_view id) const;
    // Appends the entry and writes it to the disk before it returns (the log folder exists).
    void remember(std::string_view id, std::int64_t logSizeBefore);

    static std::string pathFor(char driveLetter, int pc);

private:
    std::string path_;
    struct Entry {
        LogDate day;
        std::int64_t offset = 0;
    };
    std::unordered_map<std::string, Entry> entries_;
    LogDate loadedOn_;
};

} // namespace mojitan::server
