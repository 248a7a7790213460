// Drawing the practice sheets with cairo.
#include "print/practice_sheet.h"

#include <array>

#include "pages/page_picture.h"
#include "pages/pdf_document.h"
#include "pages/print_face.h"
#include "pages/printed_page.h"
#include "print/build_up.h"
#include "print/sheet_layout.h"
#include "shared/files/cp932.h"

namespace mojitan::print {

namespace {

using pages::PrintFace;
using L = SheetLayout;

// A type of its own rather than a double: a bare number does not convert to it, so a level cannot
// change places with a size or width in the calls below. 0 is black, 1 is white.
struct Grey {
    double level;
};
// The kanji to trace is the palest of these, so that the pupil's own strokes stand out on top of
// it.
constexpr Grey INK{0.0}, FRAME{0.25}, GUIDE{0.55}, TRACE_KANJI{0.78}, CELL_FRAME{0.45};
// The start of the new stroke: a red dot with a white ring, seen on the black stroke and, on
// a printer without colour, as a grey one.
constexpr double DOT_RADIUS = 1.8, DOT_RING = 0.5;
constexpr double DOT_RED = 0.85;

void setGrey(cairo_t* cr, Grey grey) { cairo_set_source_rgb(cr, grey.level, grey.level, grey.level); }

// cairo centres a line on its path, so half the width falls outside the box: a 0.8 line reaches
// 0.4 beyond it. Save and restore keep the colour and width from reaching later drawing.
void frame(cairo_t* cr, const Box& box, Grey grey, double width) {
    cairo_save(cr);
    setGrey(cr, grey);
    cairo_set_line_width(cr, width);
    cairo_rectangle(cr, box.left, box.top, box.width, box.height);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// One line of text with its cells' top at `top`.
void text(cairo_t* cr, const PrintFace& face, std::string_view cp932, double left, double top, double size,
          Grey grey = INK) {
    cairo_save(cr);
    setGrey(cr, grey);
    // showCellText is given a baseline, so the face's baseline offset for this size is added to
    // the cell's top.
    pages::showCellText(cr, face, cp932, left, top + face.baselineIn(size), size);
    cairo_restore(cr);
}

// The kanji as the screen lays the model kanji into the writing square: its em square is the
// model kanji's cell, so its strokes lie where the build-up paints them.
void kanjiInCell(cairo_t* cr, const PrintFace& face, const std::string& kanji, const Box& cell, Grey grey) {
    // One screen pixel in page units. The width's scale serves for the height too, which agrees
    // with cellY only as long as the cell is square.
    const double scale = cell.width / BuildUpSquare::SIZE;
    text(cr, face, kanji, cell.left + (layout::MODEL_KANJI_X - BuildUpSquare::LEFT) * scale,
         cell.top + (layout::MODEL_KANJI_Y - BuildUpSquare::TOP) * scale, layout::MODEL_KANJI_CELL * scale, grey);
}

// The dash-dot cross of the pupil's writing area (dash 9, gap 6, dot 3, gap 6), at the
// scale of the cell.
void crossGuide(cairo_t* cr, const Box& cell) {
    // The dashes grow with the cell: at a width of 80 the unit is 0.5 and the pattern is 4.5, 3,
    // 1.5, 3, repeating every 12. The dash setting ends with the restore, so frames drawn
    // afterwards are solid.
    const double unit = cell.width / 160.0;
    const std::array<double, 4> dashes{9 * unit, 6 * unit, 3 * unit, 6 * unit};
    cairo_save(cr);
    setGrey(cr, GUIDE);
    cairo_set_line_width(cr, 0.4);
    cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), 0);
    const double middleX = cell.left + cell.width / 2, middleY = cell.top + cell.height / 2;
    cairo_move_to(cr, middleX, cell.top);
    cairo_line_to(cr, middleX, cell.bottom());
    cairo_move_to(cr, cell.left, middleY);
    cairo_line_to(cr, cell.right(), middleY);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// Where a point of the drawing area lands in a cell showing the build-up square: the middle
// of the pixel the screen paints for it (pixel x covers x … x + 1 of the square).
double cellX(const Box& cell, float x) { return cell.left + (x - BuildUpSquare::LEFT + 0.5) * cell.width / BuildUpSquare::SIZE; }
// A point at y = TOP lands half a pixel row below the cell's top, at 0.5 × height / SIZE.
double cellY(const Box& cell, float y) { return cell.top + (y - BuildUpSquare::TOP + 0.5) * cell.height / BuildUpSquare::SIZE; }

// Expects SIZE × SIZE levels, row by row, as paintBuildUp returns them; the picture is then
// stretched over the whole cell.
void buildUpPicture(cairo_t* cr, const BuildUpPicture& picture, const Box& cell) {
    constexpr int size = BuildUpSquare::SIZE;
    pages::PagePicture image(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // The level is repeated in the three colour bytes: 128 becomes 0x808080.
            const std::uint32_t g = picture[static_cast<std::size_t>(y) * size + x];
            image.setPixel(x, y, g << 16 | g << 8 | g);
        }
    image.paint(cr, cell.left, cell.top, cell.width, cell.height);
}

// The clip keeps a dot near the edge from marking the neighbouring cell, and the restore lifts it
// again. cairo_clip also empties the path, so the arc begins a new one with no line leading to it.
void startDot(cairo_t* cr, const Box& cell, StrokePoint start) {
    cairo_save(cr);
    cairo_rectangle(cr, cell.left, cell.top, cell.width, cell.height);
    cairo_clip(cr);
    cairo_arc(cr, cellX(cell, start.x), cellY(cell, start.y), DOT_RADIUS, 0, 2 * 3.14159265358979);
    cairo_set_source_rgb(cr, DOT_RED, 0, 0);
    // The path is kept for the ring, which is centred on the dot's edge: radius 1.8 and width 0.5
    // put the white between 1.55 and 2.05.
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, DOT_RING);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void header(cairo_t* cr, const PrintFace& face, std::string_view category) {
    constexpr double size = L::HEADER_TEXT, top = L::MARGIN + 4;
    text(cr, face, std::string(category) + "の漢字"_sj, L::LEFT, top, size);
    // The fields to fill in, from the right edge: a label, then a line to write on.
    struct Field {
        const char* utf8Label;
        double lineWidth;
    };
    constexpr std::array<Field, 3> fields{{{"名前", 150}, {"組", 44}, {"日付", 90}}};
    double x = L::RIGHT;
    // Placed from right to left, because only the right edge is fixed; going through the array
    // backwards makes the fields read in its order from the left.
    for (auto it = fields.rbegin(); it != fields.rend(); ++it) {
        const double lineLeft = x - it->lineWidth;
        const std::string label = toCp932(it->utf8Label);
        // A column is half the text size wide, so a label of 4 columns takes 2 × size; 4 more
        // units separate it from its line.
        const double labelLeft = lineLeft - 4 - pages::columnsOf(label) * size / 2;
        text(cr, face, label, labelLeft, top, size);
        cairo_save(cr);
        setGrey(cr, INK);
        cairo_set_line_width(cr, 0.6);
        cairo_move_to(cr, lineLeft, top + size + 1);
        cairo_line_to(cr, x, top + size + 1);
        cairo_stroke(cr);
        cairo_restore(cr);
        // The next field's line ends 14 units left of this label.
        x = labelLeft - 14;
    }
    cairo_save(cr);
    setGrey(cr, FRAME);
    cairo_set_line_width(cr, 0.8);
    cairo_move_to(cr, L::LEFT, L::HEADER_RULE);
    cairo_line_to(cr, L::RIGHT, L::HEADER_RULE);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// `page` counts from 1. "3 / 12" is 6 columns, 3 text sizes wide, and half of what the page leaves
// over goes on each side. The parameter `pages` does not hide the namespace, since a name before
// :: is never looked up as a variable.
void footer(cairo_t* cr, const PrintFace& face, std::size_t page, std::size_t pages) {
    const std::string number = std::to_string(page) + " / " + std::to_string(pages);
    const double width = pages::columnsOf(number) * L::FOOTER_TEXT / 2;
    text(cr, face, number, (L::PAGE_WIDTH - width) / 2, L::FOOTER_TOP, L::FOOTER_TEXT);
}

// Every position follows from `top` and the stroke count. The count must be the one given to
// paginate, or the block would not fit the place reserved for it.
void block(cairo_t* cr, const PrintFace& face, const SheetKanji& kanji, double top) {
    const int strokeCount = kanji.strokes.strokeCount;

    const Box model = L::modelCell(top);
    kanjiInCell(cr, face, kanji.kanji, model, INK);
    frame(cr, model, FRAME, 0.8);

    const Box caption = L::caption(top);
    text(cr, face, kanji.exampleWord + "（"_sj + kanji.reading + "）"_sj, caption.left, caption.top,
         L::CAPTION_TEXT);
    const std::string count = std::to_string(strokeCount) + "画"_sj;
    // Right-aligned: the text's width is taken off the caption's right edge.
    text(cr, face, count, caption.right() - pages::columnsOf(count) * L::CAPTION_TEXT / 2, caption.top, L::CAPTION_TEXT);

    // There is one picture for each stroke even when the kanji's data ends early, so the index k −
    // 1 below stays in range.
    const std::vector<BuildUpPicture> pictures = paintBuildUp(kanji.strokes);
    for (int k = 1; k <= strokeCount; ++k) {
        const Box cell = L::buildUpCell(top, k);
        buildUpPicture(cr, pictures[static_cast<std::size_t>(k - 1)], cell);
        // Strokes and their points are numbered from 1, the pictures from 0. The dot has to follow
        // the picture, which would cover it, and the frame comes last to lie over both.
        startDot(cr, cell, kanji.strokes.points[static_cast<std::size_t>(k)][1]);
        frame(cr, cell, CELL_FRAME, 0.5);
        const std::string number = std::to_string(k);
        const double numberWidth = pages::columnsOf(number) * L::BUILD_UP_NUMBER_TEXT / 2;
        text(cr, face, number, cell.left + (cell.width - numberWidth) / 2, cell.bottom() + 1.5,
             L::BUILD_UP_NUMBER_TEXT);
    }

    for (int i = 1; i <= L::PRACTICE_CELLS; ++i) {
        const Box trace = L::traceCell(top, strokeCount, i), write = L::writeCell(top, strokeCount, i);
        // The guide goes under the pale kanji, and the frames are drawn last, over the guide's
        // ends. The cell for writing gets the guide alone.
        crossGuide(cr, trace);
        kanjiInCell(cr, face, kanji.kanji, trace, TRACE_KANJI);
        crossGuide(cr, write);
        frame(cr, trace, FRAME, 0.6);
        frame(cr, write, FRAME, 0.6);
    }
}

} // namespace

// The result is CP932: 1年生 and 右 give "筆順プリント 1年生 右", and an empty kanji leaves out the last space
// as well.
std::string sheetTitle(std::string_view category, const std::string& kanji) {
    std::string title = "筆順プリント "_sj + std::string(category);
    if (!kanji.empty()) title += " " + kanji;
    return title;
}

void drawPracticeSheets(pages::PageCanvas& canvas, const std::vector<SheetKanji>& kanji, std::string_view category,
                        const SheetFont& font) {
    const PrintFace& face = pages::printFace(font.file, font.faceIndex);
    std::vector<int> strokeCounts;
    // Kept in the order of `kanji`, because the pages refer to their kanji by index into this
    // list.
    for (const SheetKanji& k : kanji) strokeCounts.push_back(k.strokes.strokeCount);
    const std::vector<SheetPage> pages = paginate(strokeCounts);

    // Fetched once and used for all pages, so the canvas has to keep the same context across
    // nextPage.
    cairo_t* cr = canvas.page();
    for (std::size_t p = 0; p < pages.size(); ++p) {
        // Called between pages only: three pages take two calls, and the last page is left for the
        // canvas's owner to end.
        if (p > 0) canvas.nextPage();
        header(cr, face, category);
        // `kanji` and `tops` of a page run in parallel: entry b of one belongs to entry b of the
        // other.
        for (std::size_t b = 0; b < pages[p].kanji.size(); ++b) block(cr, face, kanji[pages[p].kanji[b]], pages[p].tops[b]);
        footer(cr, face, p + 1, pages.size());
    }
}

std::string renderPracticeSheets(const std::vector<SheetKanji>& kanji, std::string_view category,
                                 const SheetFont& font, const std::string& utf8Title) {
    pages::printFace(font.file, font.faceIndex);  // a missing typeface before the document is begun
    pages::PdfDocument document(utf8Title, "mojitan-print");
    drawPracticeSheets(document, kanji, category, font);
    return document.finish();
}

} // namespace mojitan::print
