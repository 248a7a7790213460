// Reading the command line.
#include "report/report_options.h"

#include "shared/files/utf8_path.h"

namespace mojitan::report {

namespace {

// The option's name is passed in just for the message. Throwing BadCommandLine makes main print
// the usage and end with status 2.
LogDate dateOf(const std::string& option, const std::string& text) {
    const auto date = LogDate::parse(text);
    if (!date) throw BadCommandLine(option + " " + text + ": not a date of the form YYYY-MM-DD");
    return *date;
}

} // namespace

const char* reportUsage() {
    return "usage: mojitan-report --drive LETTER [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--output FILE.pdf]\n"
           "  Reads the lesson logs of PCs 1-40 on the drive for the range (default today) and\n"
           "  prints the report on the default printer, its CSV on standard output; with --output\n"
           "  the PDF is saved as FILE.pdf and the CSV beside it as FILE.csv.\n";
}

ReportOptions parseReportOptions(const std::vector<std::string>& arguments, const LogDate& today,
                                 std::optional<char> presetDrive) {
    ReportOptions options;
    // Kept apart from options until the end, so that "not given" stays distinct from a default:
    // the check for repeats and the defaults below depend on it.
    std::optional<char> drive;
    std::optional<LogDate> from, to;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        // Returns with the drive and range not filled in, so the caller must look at help first.
        // Arguments after it are not read, but an error before it still throws.
        if (option == "--help" || option == "-h") {
            options.help = true;
            return options;
        }
        if (option != "--drive" && option != "--from" && option != "--to" && option != "--output")
            throw BadCommandLine("unknown argument " + option);
        if (i + 1 == arguments.size()) throw BadCommandLine(option + " needs a value");
        // Steps over the value, so the loop goes on at the next option. The value is taken as it
        // stands: in "--drive --help" the second word is the drive's value and is refused.
        const std::string& value = arguments[++i];
        const bool repeated = (option == "--drive" && drive) || (option == "--from" && from) ||
                              (option == "--to" && to) || (option == "--output" && options.output);
        if (repeated) throw BadCommandLine(option + " given twice");
        if (option == "--drive") {
            // Clearing bit 0x20 turns a small ASCII letter into its capital: 'q' (0x71) becomes
            // 'Q' (0x51). A value of any other length, such as "Q:", becomes '\0' and fails the
            // range check below.
            const char letter = value.size() == 1 ? static_cast<char>(value[0] & ~0x20) : '\0';
            if (letter < 'A' || letter > 'Z') throw BadCommandLine("--drive " + value + ": not a drive letter A to Z");
            drive = letter;
        } else if (option == "--from") {
            from = dateOf(option, value);
        } else if (option == "--to") {
            to = dateOf(option, value);
        } else {
            const std::filesystem::path file = pathFromUtf8(value);
            // The file name is empty when the path ends in a separator, as in "reports/".
            if (value.empty() || file.filename().empty()) throw BadCommandLine("--output needs a file name");
            // csvFileFor would give the same path back for such a name, and the PDF and CSV would
            // claim one file.
            if (file.extension() == ".csv")
                throw BadCommandLine("--output " + value + ": names the PDF; the CSV is written beside it");
            options.output = file;
        }
    }
    // The preset only fills a gap; a --drive on the command line wins.
    if (!drive) drive = presetDrive;
    if (!drive) throw BadCommandLine("--drive is missing");
    options.driveLetter = *drive;
    options.range.to = to.value_or(today);
    // A missing --from follows --to, not today. With today the 12th, --to the 10th alone means
    // just the 10th, --from the 1st alone means the 1st to the 12th, and neither means the 12th.
    options.range.from = from.value_or(to.value_or(today));
    // Equal days pass as a range of one day. Without --from both ends are the same, so only a
    // given --from can get in here.
    if (options.range.to < options.range.from) {
        // Without --to the range ends today: say that, not a --to nobody gave.
        if (!to)
            throw BadCommandLine("--from " + options.range.from.text() + " lies after today, " + today.text() +
                                 ", where the range ends without --to");
        throw BadCommandLine("--from " + options.range.from.text() + " lies after --to " + options.range.to.text());
    }
    return options;
}

} // namespace mojitan::report
