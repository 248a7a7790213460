#pragma once
// A PDF document drawn with cairo into memory, page by page on A4 portrait: what the printed
// pages are made of before they go to a printer or a file.

#include <cairo.h>

#include <string>

namespace mojitan::teacher {

class PdfDocument {
public:
    // Sizes in PDF points (1/72 inch).
    static constexpr double A4_WIDTH = 595.276, A4_HEIGHT = 841.89;

    // The title and the creating program go into the document's metadata.
    PdfDocument(const std::string& utf8Title, const char* creator);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    // The drawing context of the current page.
    cairo_t* page() { return cr_; }
    // Ends the current page; drawing goes on on a new one.
    void nextPage() { cairo_show_page(cr_); }
    // Ends the last page and returns the document. Throws std::runtime_error when cairo failed.
    std::string finish();

private:
    std::string pdf_;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
};

} // namespace mojitan::teacher
