#pragma once
// Pages to draw on with cairo, A4 portrait, in PDF points (1/72 inch) from the paper's top-left
// corner: a PDF document in memory (pdf_document.h) or the pages of a print job on the
// printer. The printed documents are drawn by one routine each onto either, so that the
// paper and the saved file show the same pages.

#include <cairo.h>

namespace mojitan::pages {

class PageCanvas {
public:
    static constexpr double A4_WIDTH = 595.276, A4_HEIGHT = 841.89;

    virtual ~PageCanvas() = default;

    // The drawing context of the current page. It is the same context for every page of the
    // document: what a routine sets on it (a font face, a colour) holds on the next page.
    virtual cairo_t* page() = 0;
    // Ends the current page; drawing goes on on a new one. Whoever made the canvas ends the
    // last page.
    virtual void nextPage() = 0;
};

} // namespace mojitan::pages
