#pragma once
// Where everything stands on a practice sheet: A4 portrait, sizes in PDF points (1/72 inch),
// y downward from the top of the page. Each page has a header line (the category, then 名前,
// 組 and 日付 to fill in) and a page number at the foot; between them stand the kanji's
// blocks, as many as fit, never one cut across two pages.
//
// A block, from its top:
//     [model]  example word（reading）                         N画
//     [kanji]  [1][2][3] … the build-up, 12 cells a line, a second line past 12 strokes
//     [trace][trace][trace] …  the kanji in light grey, 11 cells across the page
//     [     ][     ][     ] …  empty cells with the dash-dot cross of the writing area

#include <cstddef>
#include <vector>

#include "pages/pdf_document.h"

namespace mojitan::print {

struct Box {
    double left = 0, top = 0, width = 0, height = 0;
    double right() const { return left + width; }
    double bottom() const { return top + height; }
};

struct SheetLayout {
    static constexpr double PAGE_WIDTH = pages::PdfDocument::A4_WIDTH;
    static constexpr double PAGE_HEIGHT = pages::PdfDocument::A4_HEIGHT;
    static constexpr double MARGIN = 36.0;  // half an inch all round, inside any printer's reach
    static constexpr double LEFT = MARGIN, RIGHT = PAGE_WIDTH - MARGIN, WIDTH = RIGHT - LEFT;

    // The header: its text size, the line under it, where the blocks begin; the footer.
    static constexpr double HEADER_TEXT = 12.0;
    static constexpr double HEADER_RULE = MARGIN + 22.0;
    static constexpr double BODY_TOP = HEADER_RULE + 14.0;
    static constexpr double FOOTER_TEXT = 9.0;
    static constexpr double FOOTER_TOP = PAGE_HEIGHT - MARGIN - FOOTER_TEXT;
    static constexpr double BODY_BOTTOM = FOOTER_TOP - 8.0;

    // A block's parts.
    static constexpr double MODEL_CELL = 64.0;
    static constexpr double COLUMN_GAP = 12.0;                   // between the model and the rest
    static constexpr double CAPTION_TEXT = 12.0, CAPTION_HEIGHT = 20.0;
    static constexpr double BUILD_UP_CELL = 32.0, BUILD_UP_GAP = 3.0;
    static constexpr double BUILD_UP_NUMBER_TEXT = 7.0, BUILD_UP_LINE_PITCH = BUILD_UP_CELL + 10.0;
    static constexpr double BUILD_UP_LEFT = LEFT + MODEL_CELL + COLUMN_GAP;
    static constexpr int BUILD_UP_PER_LINE =
        static_cast<int>((RIGHT - BUILD_UP_LEFT + BUILD_UP_GAP) / (BUILD_UP_CELL + BUILD_UP_GAP));
    static constexpr double PRACTICE_GAP = 6.0;                  // above the two practice rows
    static constexpr int PRACTICE_CELLS = 11;
    static constexpr double PRACTICE_CELL = WIDTH / PRACTICE_CELLS;
    static constexpr double BLOCK_GAP = 12.0;                    // between two blocks

    // Lines of build-up cells for a kanji of this many strokes (at least one).
    static int buildUpLines(int strokeCount);
    // The height of a block, from its top to the bottom of its empty cells.
    static double blockHeight(int strokeCount);

    // The parts of a block whose top is at `top`: k and i count from 1.
    static Box modelCell(double top);
    static Box caption(double top);
    static Box buildUpCell(double top, int k);
    static Box traceCell(double top, int strokeCount, int i);
    static Box writeCell(double top, int strokeCount, int i);
};

// A page of blocks: the kanji (indices into the sheet's list) and the top of each block.
struct SheetPage {
    std::vector<std::size_t> kanji;
    std::vector<double> tops;
};

// The blocks of kanji with these stroke counts, in order, page after page: a block that does
// not fit under the one before it begins the next page. No kanji, no page.
std::vector<SheetPage> paginate(const std::vector<int>& strokeCounts);

} // namespace mojitan::print
