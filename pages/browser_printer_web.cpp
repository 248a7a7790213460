#include "pages/browser_printer.h"

#include <emscripten.h>

#include "shared/files/cp932.h"
#include "shared/files/failure.h"

namespace mojitan::pages {

namespace {

// The page's side (web/page.js): 0 once the print dialog has the document, else a code.
EM_ASYNC_JS(int, pagePrintPrintout, (const char* utf8Kanji), {
    return await Module.mojitanClassServer.printPrintout(UTF8ToString(utf8Kanji));
});

} // namespace

// The browser has its printers behind its dialog: nothing to connect to.
void BrowserPrinter::connect(std::source_location) {}

void BrowserPrinter::printPage(const std::vector<std::string>&, std::string_view cp932JobName,
                               std::source_location step) {
    const std::string name = cp932ToUtf8(cp932JobName);
    const std::size_t blank = name.find_last_of(' ');
    const std::string kanji = blank == std::string::npos ? name : name.substr(blank + 1);
    if (const int code = pagePrintPrintout(kanji.c_str()); code != 0)
        fail(static_cast<FailureCode>(code), step, "the class server's printout of " + kanji);
}

} // namespace mojitan::pages
