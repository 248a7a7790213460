#pragma once
// A PDF document drawn with cairo into memory, page by page on A4 portrait: what the printed
// pages are made of before they go to a file or to a printer that takes PDF.

#include <cairo.h>

#include <string>

#include "pages/page_canvas.h"

namespace mojitan::pages {

class PdfDocument : public PageCanvas {
public:
    // The title and the creating program go into the document's metadata.
    PdfDocument(const std::string& utf8Title, const char* creator);
    ~PdfDocument() override;
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    cairo_t* page() override { return cr_; }
    void nextPage() override { cairo_show_page(cr_); }
    // Ends the last page and returns the document. Throws std::runtime_error when cairo failed.
    std::string finish();

private:
    std::string pdf_;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
};

} // namespace mojitan::pages
