#pragma once
// The default printer through CUPS: the page rendered to PDF in the window's typeface, or a
// document's PDF, sent as one job to the default destination, without a dialog, its marks
// inside the destination's printable area. The server and the default
// are the system's own (CUPS_SERVER, lpoptions, LPDEST/PRINTER as CUPS reads them).
//
// Failures: no default destination or no reachable scheduler → 72 (the printer is not ready);
// a job refused or broken off → 27.

#include <string>

#include "pages/document_printer.h"
#include "pages/page_printer.h"

namespace mojitan::pages {

class CupsPrinter : public PagePrinter, public DocumentPrinter {
public:
    // The page in the window's typeface.
    CupsPrinter();
    // The page in the face at faceIndex of a font file.
    CupsPrinter(std::string fontFile, int faceIndex);

    void connect(std::source_location step) override;
    void printPage(const std::vector<std::string>& cp932Lines, std::string_view cp932JobName,
                   std::source_location step) override;
    // The document's PDF, laid out for A4.
    void printDocument(const PrintedDocument& document, std::source_location step) override;

private:
    // The document's PDF, or its pages drawn again moved into the destination's printable
    // area when some of its marks lie outside it (printable_area.h).
    std::string fittedPdf(const PrintedDocument& document, std::source_location step);
    void sendPdf(const std::string& pdf, const std::string& utf8Title, std::source_location step);

    std::string fontFile_;
    int faceIndex_ = 0;
    std::string destination_;
};

} // namespace mojitan::pages
