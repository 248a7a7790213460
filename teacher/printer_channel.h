#pragma once
// The printer channel the printout writes to: texts with or without a line end and formatted
// texts, in the output mode "DC" (text through the system's printer service). The lines are
// gathered until the form feed character, which ends the page and the job: the page goes to
// the printer at that moment.

#include <initializer_list>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "pages/page_printer.h"
#include "teacher/print_format.h"

namespace mojitan::teacher {

constexpr char FORM_FEED = '\f';

class PrinterChannel {
public:
    using Step = std::source_location;

    explicit PrinterChannel(pages::PagePrinter& printer) : printer_(printer) {}

    // "DC" is the only mode there is: it connects to the default printer (and fails when there
    // is none). Another name fails with 5.
    void selectOutputMode(std::string_view name, Step step = Step::current());
    // The name the next page's job is given.
    void setJobName(std::string_view cp932Name) { jobName_ = cp932Name; }

    // Prints the text and ends the line.
    void printLine(std::string_view cp932Text, Step step = Step::current());
    // Prints the text without ending the line; a form feed in it ends the page.
    void print(std::string_view cp932Text, Step step = Step::current());
    // Prints the formatted values, ending the line or not.
    enum class End { LINE, NONE };
    void printUsing(std::string_view cp932Format, std::initializer_list<FormatValue> values, End end,
                    Step step = Step::current());
    void printUsing(std::string_view cp932Format, const std::vector<FormatValue>& values, End end,
                    Step step = Step::current());

private:
    void requireMode(Step step) const;
    void endPage(Step step);

    pages::PagePrinter& printer_;
    bool modeSelected_ = false;
    std::string jobName_;
    std::vector<std::string> lines_;
    std::string line_;
};

} // namespace mojitan::teacher
