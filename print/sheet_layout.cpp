// The geometry and the pagination of the practice sheets.
#include "print/sheet_layout.h"

#include <algorithm>

namespace mojitan::print {

int SheetLayout::buildUpLines(int strokeCount) {
    return std::max(1, (strokeCount + BUILD_UP_PER_LINE - 1) / BUILD_UP_PER_LINE);
}

namespace {

// The top of the practice rows: under the taller of the model and the build-up.
double practiceTop(double top, int strokeCount) {
    const double buildUpBottom =
        SheetLayout::CAPTION_HEIGHT + SheetLayout::buildUpLines(strokeCount) * SheetLayout::BUILD_UP_LINE_PITCH;
    return top + std::max(SheetLayout::MODEL_CELL, buildUpBottom) + SheetLayout::PRACTICE_GAP;
}

Box practiceCell(double rowTop, int i) {
    return {SheetLayout::LEFT + (i - 1) * SheetLayout::PRACTICE_CELL, rowTop, SheetLayout::PRACTICE_CELL,
            SheetLayout::PRACTICE_CELL};
}

} // namespace

double SheetLayout::blockHeight(int strokeCount) { return practiceTop(0, strokeCount) + 2 * PRACTICE_CELL; }

Box SheetLayout::modelCell(double top) { return {LEFT, top, MODEL_CELL, MODEL_CELL}; }

Box SheetLayout::caption(double top) { return {BUILD_UP_LEFT, top, RIGHT - BUILD_UP_LEFT, CAPTION_HEIGHT}; }

Box SheetLayout::buildUpCell(double top, int k) {
    const int line = (k - 1) / BUILD_UP_PER_LINE, column = (k - 1) % BUILD_UP_PER_LINE;
    return {BUILD_UP_LEFT + column * (BUILD_UP_CELL + BUILD_UP_GAP), top + CAPTION_HEIGHT + line * BUILD_UP_LINE_PITCH,
            BUILD_UP_CELL, BUILD_UP_CELL};
}

Box SheetLayout::traceCell(double top, int strokeCount, int i) { return practiceCell(practiceTop(top, strokeCount), i); }

Box SheetLayout::writeCell(double top, int strokeCount, int i) {
    return practiceCell(practiceTop(top, strokeCount) + PRACTICE_CELL, i);
}

std::vector<SheetPage> paginate(const std::vector<int>& strokeCounts) {
    std::vector<SheetPage> pages;
    double next = SheetLayout::BODY_TOP;
    for (std::size_t i = 0; i < strokeCounts.size(); ++i) {
        const double height = SheetLayout::blockHeight(strokeCounts[i]);
        // A block taller than a whole page still gets a page of its own.
        if (pages.empty() || (next + height > SheetLayout::BODY_BOTTOM && !pages.back().kanji.empty())) {
            pages.emplace_back();
            next = SheetLayout::BODY_TOP;
        }
        pages.back().kanji.push_back(i);
        pages.back().tops.push_back(next);
        next += height + SheetLayout::BLOCK_GAP;
    }
    return pages;
}

} // namespace mojitan::print
