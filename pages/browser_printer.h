#pragma once
// The teacher's printer in the browser: a browser cannot print without its print dialog, so
// the teacher's page of a kanji's mistake table is the class server's PDF of it (drawn by the
// teacher program's own printout code, the Linux printout exactly: GET …/printout.pdf), opened
// in the browser's print dialog. The job's name ends with the kanji (the printout names it so).
//
// Failures: the server refuses or cannot be reached → the code of its answer (72 unreachable).

#include "pages/page_printer.h"

namespace mojitan::pages {

class BrowserPrinter : public PagePrinter {
public:
    void connect(std::source_location step) override;
    void printPage(const std::vector<std::string>& cp932Lines, std::string_view cp932JobName,
                   std::source_location step) override;
};

} // namespace mojitan::pages
