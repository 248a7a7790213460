#pragma once
// The teacher's documents as PDFs, drawn by the programs' own code from the class's share and
// the curriculum (the current folder):
//
//   printout   the mistake table of one kanji, as the teacher program's 印刷 prints it
//   sheets     the practice sheets of a category or of one kanji, as mojitan-print makes them
//   report     the lesson report of a date range, as mojitan-report makes it (and its CSV)
//
// That code uses the process's numbered files, so one document is drawn at a time. Failures
// are Failure with their codes (72 without the class's folder, 63 a missing stroke file …).

#include <mutex>
#include <stdexcept>
#include <string>

#include "report/class_figures.h"

namespace mojitan::server {

// A category or kanji asked for that the curriculum does not have (422 for the page).
class UnknownChoice : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ClassDocuments {
public:
    // kanji: CP932, one curriculum kanji. The pass reads the 40 records as the teacher program
    // does (creating a missing PC's file empty, as it does).
    std::string printout(char driveLetter, const std::string& cp932Kanji);
    // category: CP932, one of 種類.txt; kanji: empty for every kanji of the category.
    std::string sheets(const std::string& cp932Category, const std::string& cp932Kanji);
    struct Report {
        std::string pdf;
        std::string csv;  // CP932
    };
    Report report(char driveLetter, const report::DateRange& range);

private:
    std::mutex mutex_;
};

} // namespace mojitan::server
