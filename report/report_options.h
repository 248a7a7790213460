#pragma once
// The command line of mojitan-report:
//     mojitan-report --drive Q [--from DATE] [--to DATE] [--output FILE]
// --drive may be left out on a PC whose settings name its drive. DATE is YYYY-MM-DD. Without dates the range is today; --to alone is that one day, --from
// alone runs to today. Without --output the pages go to the default printer and the CSV to
// standard output; with it the PDF is FILE and the CSV lies beside it (FILE with ".csv").

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "report/class_figures.h"

namespace mojitan::report {

struct ReportOptions {
    char driveLetter = 'A';
    DateRange range;
    std::optional<std::filesystem::path> output;
    bool help = false;
};

// A command line that is not one of the above: the message says what is wrong.
class BadCommandLine : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// presetDrive is this PC's drive letter from its settings, taken when --drive is not given.
ReportOptions parseReportOptions(const std::vector<std::string>& arguments, const LogDate& today,
                                 std::optional<char> presetDrive = std::nullopt);

const char* reportUsage();

} // namespace mojitan::report
