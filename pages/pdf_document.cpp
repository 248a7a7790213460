// A PDF document in memory.
#include "pages/pdf_document.h"

#include <cairo-pdf.h>

#include <stdexcept>

namespace mojitan::pages {

namespace {

// Cairo calls this for each piece of the PDF it writes. The closure is the address of the
// document's pdf_, so the object has to stay where it is while the surface lives.
cairo_status_t appendTo(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

PdfDocument::PdfDocument(const std::string& utf8Title, const char* creator) {
    surface_ = cairo_pdf_surface_create_for_stream(appendTo, &pdf_, A4_WIDTH, A4_HEIGHT);
    if (!utf8Title.empty()) cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_TITLE, utf8Title.c_str());
    cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR, creator);
    cr_ = cairo_create(surface_);
}

// After finish() both handles are null and nothing is left to release. Otherwise the surface may
// still write into pdf_ here, which outlives this body.
PdfDocument::~PdfDocument() {
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
}

std::string PdfDocument::finish() {
    cairo_show_page(cr_);
    const cairo_status_t status = cairo_status(cr_);
    cairo_destroy(cr_);
    cr_ = nullptr;
    // Finishing the surface writes the rest of the PDF through appendTo, so pdf_ is complete only
    // after this.
    cairo_surface_finish(surface_);
    const cairo_status_t surfaceStatus = cairo_surface_status(surface_);
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
    // Thrown only once both handles are released and nulled, so the destructor does not release
    // them again.
    if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error(cairo_status_to_string(status));
    if (surfaceStatus != CAIRO_STATUS_SUCCESS) throw std::runtime_error(cairo_status_to_string(surfaceStatus));
    return std::move(pdf_);
}

} // namespace mojitan::pages
