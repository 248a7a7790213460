#pragma once
// Keeping a document's marks on the part of the paper the printer reaches. A printer's driver
// says how wide the edges are that it cannot print on (CUPS from the queue's media margins,
// the Windows spooler from the device context); a document whose marks all lie inside them is
// printed exactly as drawn, and one whose marks reach into an edge is moved, and made smaller
// only when moving is not enough, by as little as brings every mark inside, the same on
// every page.

#include <cairo.h>

#include <functional>

#include "pages/page_canvas.h"

namespace mojitan::pages {

// The edges of A4 portrait a printer cannot print on, in points.
struct PrintableArea {
    double left = 0, top = 0, right = 0, bottom = 0;
};

// Where a document puts ink, in points from the paper's top-left corner, over all its pages.
struct InkBox {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
};

// The change of every page: x' = scale · x + dx, y' = scale · y + dy.
struct PageFit {
    double scale = 1, dx = 0, dy = 0;
    bool changesNothing() const { return scale == 1 && dx == 0 && dy == 0; }
};

// The smallest change that brings the ink inside the printable area of A4: none when it is
// inside already; otherwise the ink is shrunk about its centre only as far as it must to fit
// the area's width and height, then moved in from the edges it crosses.
PageFit fitInto(const InkBox& ink, const PrintableArea& area);

// The ink of every page the routine draws, to half a point (rounded outwards): every dot of
// the paper a mark covers at all, a white fill too.
InkBox documentInk(const std::function<void(PageCanvas&)>& draw);

// A canvas drawing through another with a fit applied to every page: the fit goes under
// whatever the routine draws with (the context's matrix, which a page hands on to the next).
class FittedCanvas final : public PageCanvas {
public:
    FittedCanvas(PageCanvas& canvas, const PageFit& fit);

    cairo_t* page() override { return canvas_.page(); }
    void nextPage() override { canvas_.nextPage(); }

private:
    PageCanvas& canvas_;
};

} // namespace mojitan::pages
