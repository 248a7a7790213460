#pragma once
// The default printer through the Windows spooler: the teacher's page of text lines, or a
// document's pages, drawn with cairo on the printer's own pages (its win32 printing surface)
// in the curriculum's typeface, as one job on A4 portrait whatever the driver's default
// paper, without a dialog, its marks inside the printable area the driver gives.
//
// Failures: no default printer, or one that cannot be opened → 72 (the printer is not
// ready); a job refused or broken off, pages that cannot be drawn → 27.

#include <string>

#include "pages/document_printer.h"
#include "pages/page_printer.h"

namespace mojitan::pages {

class SpoolerPrinter : public PagePrinter, public DocumentPrinter {
public:
    // The page in the window's typeface.
    SpoolerPrinter();
    // The page in the face at faceIndex of a font file (a UTF-8 path).
    SpoolerPrinter(std::string fontFile, int faceIndex);

    void connect(std::source_location step) override;
    void printPage(const std::vector<std::string>& cp932Lines, std::string_view cp932JobName,
                   std::source_location step) override;
    void printDocument(const PrintedDocument& document, std::source_location step) override;

private:
    std::string fontFile_;
    int faceIndex_ = 0;
    std::string printer_;  // the default printer's name, UTF-8
};

} // namespace mojitan::pages
