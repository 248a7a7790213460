// Measuring a document's ink and fitting it into a printer's printable area.
#include "pages/printable_area.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>

namespace mojitan::pages {

namespace {

// Rounding of the measured ink: ink this close to an edge is on it.
constexpr double TOLERANCE = 1e-6;

// How far [from, to] must move to lie inside [low, high] (it fits in width).
double shiftInto(double from, double to, double low, double high) {
    if (from < low - TOLERANCE) return low - from;
    if (to > high + TOLERANCE) return high - to;
    return 0;
}

// Every page drawn onto a coverage-only raster of the paper, its ink taken and the raster
// cleared at the end of each page: a document of many pages and pictures costs one page's
// memory. The context is the same for every page, so what a routine sets on it (a font, a
// colour, a matrix) holds on the next page as on the paper.
class InkRaster final : public PageCanvas {
public:
    static constexpr double DOTS_PER_POINT = 2;  // ink found to half a point

    InkRaster()
        : width_(static_cast<int>(std::ceil(A4_WIDTH * DOTS_PER_POINT))),
          height_(static_cast<int>(std::ceil(A4_HEIGHT * DOTS_PER_POINT))) {
        surface_ = cairo_image_surface_create(CAIRO_FORMAT_A8, width_, height_);
        cr_ = cairo_create(surface_);
        cairo_scale(cr_, DOTS_PER_POINT, DOTS_PER_POINT);
    }
    ~InkRaster() override {
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }
    InkRaster(const InkRaster&) = delete;
    InkRaster& operator=(const InkRaster&) = delete;

    cairo_t* page() override { return cr_; }
    void nextPage() override {
        takePage();
        cairo_save(cr_);
        cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr_);
        cairo_restore(cr_);
    }

    InkBox ink() {
        takePage();
        if (const cairo_status_t status = cairo_status(cr_); status != CAIRO_STATUS_SUCCESS)
            throw std::runtime_error(cairo_status_to_string(status));
        if (right_ < 0) return {};
        return InkBox{left_ / DOTS_PER_POINT, top_ / DOTS_PER_POINT, std::min((right_ + 1) / DOTS_PER_POINT, A4_WIDTH),
                      std::min((bottom_ + 1) / DOTS_PER_POINT, A4_HEIGHT)};
    }

private:
    // Widens the ink box by the dots the current page covers at all.
    void takePage() {
        cairo_surface_flush(surface_);
        const unsigned char* data = cairo_image_surface_get_data(surface_);
        const int stride = cairo_image_surface_get_stride(surface_);
        if (data == nullptr) return;
        for (int y = 0; y < height_; ++y) {
            const unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
            int first = 0;
            while (first < width_ && row[first] == 0) ++first;
            if (first == width_) continue;
            int last = width_ - 1;
            while (row[last] == 0) --last;
            left_ = std::min(left_, first), right_ = std::max(right_, last);
            top_ = std::min(top_, y), bottom_ = std::max(bottom_, y);
        }
    }

    int width_, height_;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    int left_ = 1 << 30, top_ = 1 << 30, right_ = -1, bottom_ = -1;
};

} // namespace

PageFit fitInto(const InkBox& ink, const PrintableArea& area) {
    if (ink.empty()) return {};
    const double low = area.left, high = PageCanvas::A4_WIDTH - area.right;
    const double top = area.top, bottom = PageCanvas::A4_HEIGHT - area.bottom;
    if (high <= low || bottom <= top) return {};  // a driver's nonsense: print as drawn
    const double width = ink.right - ink.left, height = ink.bottom - ink.top;
    double scale = 1;
    if (width > high - low + TOLERANCE) scale = std::min(scale, (high - low) / width);
    if (height > bottom - top + TOLERANCE) scale = std::min(scale, (bottom - top) / height);
    const double centreX = (ink.left + ink.right) / 2, centreY = (ink.top + ink.bottom) / 2;
    const double halfWidth = width * scale / 2, halfHeight = height * scale / 2;
    const double moveX = shiftInto(centreX - halfWidth, centreX + halfWidth, low, high);
    const double moveY = shiftInto(centreY - halfHeight, centreY + halfHeight, top, bottom);
    if (scale == 1 && moveX == 0 && moveY == 0) return {};
    return PageFit{scale, (1 - scale) * centreX + moveX, (1 - scale) * centreY + moveY};
}

InkBox documentInk(const std::function<void(PageCanvas&)>& draw) {
    InkRaster raster;
    draw(raster);
    return raster.ink();
}

FittedCanvas::FittedCanvas(PageCanvas& canvas, const PageFit& fit) : canvas_(canvas) {
    cairo_t* cr = canvas_.page();
    cairo_matrix_t change;
    cairo_matrix_init(&change, fit.scale, 0, 0, fit.scale, fit.dx, fit.dy);
    cairo_transform(cr, &change);
}

} // namespace mojitan::pages
