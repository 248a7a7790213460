#pragma once
// A default printer that takes a document of any number of pages as one job: what the
// practice sheets and the lesson report need, where the mistake printout hands over text
// lines instead (page_printer.h). The real one is the system's (system_printer.h).

#include <source_location>

#include "pages/printed_document.h"

namespace mojitan::pages {

class DocumentPrinter {
public:
    virtual ~DocumentPrinter() = default;

    // Makes sure there is a default printer to print on; fails (a Failure with its code)
    // when there is none or the print service cannot be reached.
    virtual void connect(std::source_location step) = 0;

    // Prints the document's pages as one job under its title. Fails when the job is refused
    // or the pages cannot be drawn.
    virtual void printDocument(const PrintedDocument& document, std::source_location step) = 0;
};

} // namespace mojitan::pages
