#pragma once
// What the printout needs from the platform: a default printer that takes one page of text
// lines as one job. The real one draws the page and hands it to the system's print
// service (system_printer.h); tests may take the pages as they come.

#include <source_location>
#include <string>
#include <string_view>
#include <vector>

namespace mojitan::pages {

class PagePrinter {
public:
    virtual ~PagePrinter() = default;

    // Makes sure there is a default printer to print on; fails (a Failure with its code)
    // when there is none or the print service cannot be reached.
    virtual void connect(std::source_location step) = 0;

    // Prints one page of CP932 text lines, laid out in fixed columns, as one job of the given
    // CP932 name. Fails when the job is refused.
    virtual void printPage(const std::vector<std::string>& cp932Lines, std::string_view cp932JobName,
                           std::source_location step) = 0;
};

} // namespace mojitan::pages
