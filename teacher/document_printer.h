#pragma once
// A default printer that takes a finished PDF document, of any number of pages, as one job:
// what the practice sheets need, where the mistake printout hands over text lines instead
// (page_printer.h). The real one is the CUPS default destination (cups_printer.h).

#include <source_location>
#include <string>
#include <string_view>

namespace mojitan::teacher {

class DocumentPrinter {
public:
    virtual ~DocumentPrinter() = default;

    // Makes sure there is a default printer to print on; fails (a Failure with its code)
    // when there is none or the print service cannot be reached.
    virtual void connect(std::source_location step) = 0;

    // Prints the PDF document as one job named utf8Title. Fails when the job is refused.
    virtual void printDocument(const std::string& pdf, std::string_view utf8Title, std::source_location step) = 0;
};

} // namespace mojitan::teacher
