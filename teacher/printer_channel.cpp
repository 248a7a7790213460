// The printer channel: lines gathered up to the form feed, then one page to the printer.
#include "teacher/printer_channel.h"

#include "shared/files/failure.h"

namespace mojitan::teacher {

// Gathers printed text into lines and sends them as one page at each form feed. Selecting the mode
// connects the printer and opens the channel; if connecting fails, the channel stays closed and
// later prints fail. Text then collects in line_, finished lines in lines_, and endPage passes
// them on under the current job name.
void PrinterChannel::selectOutputMode(std::string_view name, Step step) {
    if (name != "DC") fail(FailureCode::ARGUMENT_OUT_OF_RANGE, step, "no printer output mode " + std::string(name));
    printer_.connect(step);
    modeSelected_ = true;
}

void PrinterChannel::requireMode(Step step) const {
    if (!modeSelected_) fail(FailureCode::FILE_NOT_OPEN, step, "the printer channel is not open");
}

void PrinterChannel::printLine(std::string_view text, Step step) {
    print(text, step);
    // A moved-from string has no defined content, so line_ is cleared before it is used again.
    lines_.push_back(std::move(line_));
    line_.clear();
}

void PrinterChannel::print(std::string_view text, Step step) {
    requireMode(step);
    for (char c : text) {
        // A form feed may stand in the middle of a text: what follows it starts the next page.
        if (c == FORM_FEED)
            endPage(step);
        else
            line_ += c;
    }
}

void PrinterChannel::printUsing(std::string_view format, std::initializer_list<FormatValue> values, End end,
                                Step step) {
    printUsing(format, std::vector<FormatValue>(values), end, step);
}

void PrinterChannel::printUsing(std::string_view format, const std::vector<FormatValue>& values, End end,
                                Step step) {
    // The text is built completely before any of it is printed, so values that don't match the
    // format leave the open line as it was.
    const std::string text = formatted(format, values.data(), values.size());
    if (end == End::LINE)
        printLine(text, step);
    else
        print(text, step);
}

void PrinterChannel::endPage(Step step) {
    // An unfinished line becomes the page's last one; when nothing is pending, no blank line is
    // added.
    if (!line_.empty()) {
        lines_.push_back(std::move(line_));
        line_.clear();
    }
    // The lines leave the channel before the job is sent, so a refused job's lines don't turn up
    // on the next page.
    std::vector<std::string> page = std::move(lines_);
    lines_.clear();
    printer_.printPage(page, jobName_, step);
}

} // namespace mojitan::teacher
