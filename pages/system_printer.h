#pragma once
// The system's printer, as the programs' mains hand it in: the default destination of CUPS on
// Linux (cups_printer.h), the default printer of the Windows spooler (spooler_printer.h), the
// print dialog in the browser (browser_printer.h, the teacher's page only). Both
// take the teacher's page of text lines and the documents of the sheets and the report, as one
// job each, without a dialog, with the same failure codes (72 without a default printer, 27
// for a refused or failed job).

#if defined(_WIN32)
#include "pages/spooler_printer.h"
#elif defined(__EMSCRIPTEN__)
#include "pages/browser_printer.h"
#else
#include "pages/cups_printer.h"
#endif

namespace mojitan::pages {

#if defined(_WIN32)
using SystemPrinter = SpoolerPrinter;
#elif defined(__EMSCRIPTEN__)
using SystemPrinter = BrowserPrinter;  // the print dialog with the class server's PDF
#else
using SystemPrinter = CupsPrinter;
#endif

} // namespace mojitan::pages
