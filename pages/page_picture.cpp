// Pixels put on a cairo page.
#include "pages/page_picture.h"

namespace mojitan::pages {

PagePicture::PagePicture(int width, int height)
    : image_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)), width_(width), height_(height) {
    // Cairo requires a flush before the pixels are accessed directly through data_.
    cairo_surface_flush(image_);
    data_ = cairo_image_surface_get_data(image_);
    stride_ = cairo_image_surface_get_stride(image_);
}

PagePicture::~PagePicture() { cairo_surface_destroy(image_); }

void PagePicture::paint(cairo_t* cr, double left, double top, double width, double height) {
    // Pixels written through data_ bypass cairo, which may otherwise draw a stale copy.
    cairo_surface_mark_dirty(image_);
    cairo_save(cr);
    cairo_rectangle(cr, left, top, width, height);
    cairo_clip(cr);
    cairo_translate(cr, left, top);
    // One image pixel becomes one unit: 600 pixels across 300 points scale by 0.5. The restore
    // undoes this and the clip.
    cairo_scale(cr, width / width_, height / height_);
    cairo_set_source_surface(cr, image_, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
}

} // namespace mojitan::pages
