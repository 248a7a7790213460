// A document's ink measured over its pages, and the least change that brings it inside a
// printer's printable area: none for ink inside it, a move where the ink fits, a shrink about
// its centre only as far as the area's width or height asks, the same on every page.

#include <gtest/gtest.h>

#include <cmath>

#include "pages/printable_area.h"

namespace mojitan::pages {
namespace {

constexpr double W = PageCanvas::A4_WIDTH, H = PageCanvas::A4_HEIGHT;

void expectBox(const InkBox& got, const InkBox& want, double tolerance = 1e-6) {
    EXPECT_NEAR(got.left, want.left, tolerance);
    EXPECT_NEAR(got.top, want.top, tolerance);
    EXPECT_NEAR(got.right, want.right, tolerance);
    EXPECT_NEAR(got.bottom, want.bottom, tolerance);
}

InkBox fitted(const InkBox& ink, const PageFit& fit) {
    return {fit.scale * ink.left + fit.dx, fit.scale * ink.top + fit.dy, fit.scale * ink.right + fit.dx,
            fit.scale * ink.bottom + fit.dy};
}

TEST(PageFit, TheLeastChangeBringsTheInkInside) {
    struct Case {
        const char* name;
        InkBox ink;
        PrintableArea area;
        double scale;
        InkBox after;
    };
    const std::vector<Case> cases{
        {"inside: nothing changes", {40, 40, 555, 800}, {18, 36, 18, 36}, 1, {40, 40, 555, 800}},
        {"on the edges exactly: nothing changes", {18, 36, W - 18, H - 36}, {18, 36, 18, 36}, 1, {18, 36, W - 18, H - 36}},
        {"a page number in the bottom edge, room above: moved up", {40, 60, 554, 822}, {18, 36, 18, 36}, 1,
         {40, 60 - (822 - (H - 36)), 554, H - 36}},
        {"into the left edge: moved right", {10, 100, 300, 700}, {18, 36, 18, 36}, 1, {18, 100, 308, 700}},
        {"taller than the area: shrunk to its height, centred then moved in", {40, 40, 554, 822}, {18, 36, 18, 36},
         (H - 72) / 782, {}},
        {"wider and taller: the tighter of the two", {36, 36, W - 36, H - 36}, {54, 54, 54, 54}, (W - 108) / (W - 72), {}},
        {"no ink: nothing", {}, {54, 54, 54, 54}, 1, {}},
        {"an area of nothing (a driver's nonsense): nothing", {10, 10, 500, 800}, {300, 0, 300, 0}, 1, {10, 10, 500, 800}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PageFit fit = fitInto(c.ink, c.area);
        EXPECT_NEAR(fit.scale, c.scale, 1e-9);
        EXPECT_EQ(fit.changesNothing(), c.scale == 1 && c.after.left == c.ink.left && c.after.top == c.ink.top);
        const InkBox after = fitted(c.ink, fit);
        if (c.ink.empty()) continue;
        // Always inside the area (when it has one), and where the case says when it says.
        if (c.area.left + c.area.right < W) {
            EXPECT_GE(after.left, c.area.left - 1e-6);
            EXPECT_GE(after.top, c.area.top - 1e-6);
            EXPECT_LE(after.right, W - c.area.right + 1e-6);
            EXPECT_LE(after.bottom, H - c.area.bottom + 1e-6);
        }
        if (!c.after.empty()) expectBox(after, c.after);
    }
    // Shrunk: the ink fills the area's tight side exactly and keeps its proportions.
    const InkBox tall{40, 40, 554, 822};
    const InkBox after = fitted(tall, fitInto(tall, {18, 36, 18, 36}));
    EXPECT_NEAR(after.bottom - after.top, H - 72, 1e-6);
    EXPECT_NEAR((after.right - after.left) / (after.bottom - after.top), 514.0 / 782, 1e-9);
    EXPECT_NEAR((after.left + after.right) / 2, (40 + 554) / 2.0, 1e-6) << "not moved sideways";
}

// Fills a rectangle in points on the canvas's current page.
void fill(PageCanvas& canvas, double left, double top, double right, double bottom) {
    cairo_t* cr = canvas.page();
    cairo_rectangle(cr, left, top, right - left, bottom - top);
    cairo_fill(cr);
}

TEST(DocumentInk, IsTheBoxOfEveryPagesMarksOnThePaperAndTheFittedCanvasKeepsThemInside) {
    // Page 1 a block at the top and a mark beyond the paper (on no page), page 2 a page number
    // low down, drawn with the translation page 1 left behind (a canvas keeps it across pages).
    const auto document = [](PageCanvas& canvas) {
        fill(canvas, 100, 50, 300, 200);
        fill(canvas, W + 10, 400, W + 40, 420);
        cairo_translate(canvas.page(), 5, 5);
        canvas.nextPage();
        fill(canvas, 275, 815, 315, 825);
    };
    const InkBox ink = documentInk(document);
    expectBox(ink, {100, 50, 320, 830}, 0.5);
    EXPECT_TRUE(documentInk([](PageCanvas&) {}).empty());

    const PrintableArea area{18, 36, 18, 36};
    const PageFit fit = fitInto(ink, area);
    ASSERT_FALSE(fit.changesNothing());
    // Ink is measured to half a point, rounded outwards.
    const InkBox drawnFitted = documentInk([&](PageCanvas& canvas) {
        FittedCanvas fitted(canvas, fit);
        document(fitted);
    });
    const InkBox want = fitted({100, 50, 320, 830}, fit);
    expectBox(drawnFitted, want, 0.5);
    EXPECT_GE(drawnFitted.left, area.left - 0.5);
    EXPECT_GE(drawnFitted.top, area.top - 0.5);
    EXPECT_LE(drawnFitted.right, W - area.right + 0.5);
    EXPECT_LE(drawnFitted.bottom, H - area.bottom + 0.5);
}

} // namespace
} // namespace mojitan::pages
