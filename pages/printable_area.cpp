// Measuring a document's ink and fitting it into a printer's printable area.
#include "pages/printable_area.h"

#include <algorithm>
#include <stdexcept>

namespace mojitan::pages {

namespace {

// Rounding of cairo's extents: ink this close to an edge is on it.
constexpr double TOLERANCE = 1e-6;

// How far [from, to] must move to lie inside [low, high] (it fits in width).
double shiftInto(double from, double to, double low, double high) {
    if (from < low - TOLERANCE) return low - from;
    if (to > high + TOLERANCE) return high - to;
    return 0;
}

// Every page drawn onto one unbounded recording surface: their ink overlaid.
class InkRecording final : public PageCanvas {
public:
    InkRecording() {
        surface_ = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
        cr_ = cairo_create(surface_);
    }
    ~InkRecording() override {
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }
    InkRecording(const InkRecording&) = delete;
    InkRecording& operator=(const InkRecording&) = delete;

    cairo_t* page() override { return cr_; }
    void nextPage() override {}

    InkBox ink() {
        if (const cairo_status_t status = cairo_status(cr_); status != CAIRO_STATUS_SUCCESS)
            throw std::runtime_error(cairo_status_to_string(status));
        double x = 0, y = 0, width = 0, height = 0;
        cairo_recording_surface_ink_extents(surface_, &x, &y, &width, &height);
        // Ink beyond the paper is not on any printer's page.
        InkBox box{std::max(x, 0.0), std::max(y, 0.0), std::min(x + width, A4_WIDTH), std::min(y + height, A4_HEIGHT)};
        if (width <= 0 || height <= 0 || box.empty()) return {};
        return box;
    }

private:
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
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
    InkRecording recording;
    draw(recording);
    return recording.ink();
}

FittedCanvas::FittedCanvas(PageCanvas& canvas, const PageFit& fit) : canvas_(canvas) {
    cairo_t* cr = canvas_.page();
    cairo_matrix_t change;
    cairo_matrix_init(&change, fit.scale, 0, 0, fit.scale, fit.dx, fit.dy);
    cairo_transform(cr, &change);
}

} // namespace mojitan::pages
