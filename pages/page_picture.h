#pragma once
// A picture made pixel by pixel and placed on a printed page scaled into a box: how the
// printed pages show what the screen layer paints (a stroke in the programs' own brush), so
// paper and screen agree to the pixel.
//
//     PagePicture picture(w, h);
//     picture.setPixel(x, y, 0xRRGGBB);           // every pixel, from the top-left
//     picture.paint(cr, left, top, width, height); // in the page's units, clipped to the box

#include <cairo.h>

#include <cstddef>
#include <cstdint>

namespace mojitan::pages {

class PagePicture {
public:
    PagePicture(int width, int height);
    ~PagePicture();
    PagePicture(const PagePicture&) = delete;
    PagePicture& operator=(const PagePicture&) = delete;

    void setPixel(int x, int y, std::uint32_t rgb) {
        reinterpret_cast<std::uint32_t*>(data_ + static_cast<std::ptrdiff_t>(y) * stride_)[x] = rgb;
    }

    // The whole picture stretched over the box.
    void paint(cairo_t* cr, double left, double top, double width, double height);

private:
    cairo_surface_t* image_;
    unsigned char* data_;
    int width_, height_, stride_;
};

} // namespace mojitan::pages
