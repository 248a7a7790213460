#pragma once
// A document handed to the printer: its job's name, the routine that draws its pages onto a
// canvas, and the same pages as a PDF document. A printer takes whichever it sends: the CUPS
// printer the PDF, the Windows spooler the drawing on the job's own pages.

#include <functional>
#include <string>

#include "pages/page_canvas.h"

namespace mojitan::pages {

struct PrintedDocument {
    std::string title;                         // the job's name, UTF-8
    std::function<void(PageCanvas&)> draw;     // every page from the first; the caller ends the last
    std::function<std::string()> pdf;          // the PDF of the same pages
    // Both throw std::runtime_error when the typeface cannot be opened or cairo fails (or a
    // Failure of their own).
};

} // namespace mojitan::pages
