// Rendering the report's pages.
#include "report/report_page.h"

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <stdexcept>

#include "pages/page_picture.h"
#include "pages/pdf_document.h"
#include "pages/print_face.h"
#include "pages/printed_page.h"
#include "report/missed_stroke_picture.h"
#include "report/report_table.h"
#include "shared/files/cp932.h"
#include "shared/files/failure.h"

namespace mojitan::report {

namespace {

using pages::PageGeometry;

// Lengths on the page share one unit. Blocks stay between MARGIN and BOTTOM; the strip below
// BOTTOM holds nothing but the page number.
constexpr double MARGIN = 40;
constexpr double RIGHT = PageGeometry::A4_WIDTH - MARGIN;
constexpr double BOTTOM = PageGeometry::A4_HEIGHT - MARGIN;
constexpr double TITLE_SIZE = 16, HEADING_SIZE = 11, BODY_SIZE = 9, SMALL_SIZE = 7;
// The step from one line of body text to the next: 9 of text and 3 of gap.
constexpr double LINE = 12;

// A kanji's block: the kanji, its figures, and its stroke bars.
constexpr double KANJI_BLOCK = 74, KANJI_SIZE = 28;
// Stroke s has its bar at 84 + (s - 1) * 19, so stroke 3 starts at 122, and 6 stays free between
// neighbouring bars.
constexpr double BARS_LEFT = MARGIN + 44, BAR_PITCH = 19, BAR_WIDTH = 13, BAR_HEIGHT = 26;
// A most-missed stroke: its picture and two lines below it.
constexpr double PICTURE_SIZE = 86, PICTURE_PITCH = 103, PICTURE_BLOCK = PICTURE_SIZE + 30;

// Channels run from 0 to 1, as cairo takes them.
struct Colour {
    double r, g, b;
};
constexpr Colour BLACK{0, 0, 0}, GREY{0.55, 0.55, 0.55}, RED{0.80, 0.08, 0.08};

// cairo_show_text needs valid UTF-8: an invalid string puts the context into an error state, after
// which it draws nothing more. So a field that cannot be converted becomes a replacement character
// and the rest of the report still appears.
std::string utf8Of(std::string_view cp932) {
    try {
        return cp932ToUtf8(cp932);
    } catch (const std::invalid_argument&) {
        return "\xEF\xBF\xBD";  // U+FFFD: a kanji field that is not CP932
    }
}

std::string count(std::int64_t n, const char* unit) { return std::to_string(n) + unit; }

// A writing position over the canvas. A block first asks need() for its height, then draws from y
// and moves y below itself. text(), box() and picture() draw where they are told and leave y
// alone; heading() and flow() ask for room and move y themselves.
class Pages {
public:
    // The context is fetched and given its typeface once, here, then used for every page, so the
    // canvas must keep the same context across nextPage(). Face and canvas are held by reference
    // and must outlive this object.
    Pages(const pages::PrintFace& face, pages::PageCanvas& canvas)
        : face_(face), canvas_(canvas), cr_(canvas.page()) {
        cairo_set_font_face(cr_, face_.cairoFace);
    }
    // A copy would keep its own y and page count over the same canvas, and the two would draw over
    // each other.
    Pages(const Pages&) = delete;
    Pages& operator=(const Pages&) = delete;

    // Top of the next free spot on the current page. The drawing functions outside the class move
    // it too.
    double y = MARGIN;

    // Room for a block of this height below y, or a new page.
    void need(double height) {
        // A block that ends exactly on BOTTOM still fits. One page at most is turned, so height
        // must not exceed BOTTOM - MARGIN. Callers must read y after this call, not before,
        // because it may have gone back to MARGIN.
        if (y + height <= BOTTOM) return;
        endPage();
        y = MARGIN;
    }
    // Text with its top at (x, top).
    void text(double x, double top, const std::string& utf8, double size, Colour colour = BLACK) {
        cairo_set_font_size(cr_, size);
        cairo_set_source_rgb(cr_, colour.r, colour.g, colour.b);
        // cairo places text by its baseline, so the top is moved down by the ascender's share of
        // the full height. The descender is negative: with ascender 880 and descender -120, size 9
        // puts the baseline 7.92 below top.
        cairo_move_to(cr_, x, top + size * face_.ascender / (face_.ascender - face_.descender));
        cairo_show_text(cr_, utf8.c_str());
    }
    // The advance, not the inked width, so blanks count too. It leaves the context at this font
    // size, which is why text() sets its own size each time.
    double width(const std::string& utf8, double size) {
        cairo_set_font_size(cr_, size);
        cairo_text_extents_t extents;
        cairo_text_extents(cr_, utf8.c_str(), &extents);
        return extents.x_advance;
    }
    // Filling and stroking both clear the path, so the next shape starts afresh.
    void box(double x, double top, double w, double h, Colour colour, bool filled) {
        cairo_set_source_rgb(cr_, colour.r, colour.g, colour.b);
        cairo_rectangle(cr_, x, top, w, h);
        if (filled) {
            cairo_fill(cr_);
        } else {
            cairo_set_line_width(cr_, 0.5);
            cairo_stroke(cr_);
        }
    }
    void heading(const std::string& utf8) {
        // Asks for 35. The heading itself uses 24 of it: 6 above, 11 of text, 2 down to the rule
        // and 5 below. What follows asks for its own room.
        need(2 * LINE + HEADING_SIZE);
        y += LINE / 2;
        text(MARGIN, y, utf8, HEADING_SIZE);
        y += HEADING_SIZE + 2;
        cairo_set_source_rgb(cr_, 0, 0, 0);
        cairo_set_line_width(cr_, 0.6);
        cairo_move_to(cr_, MARGIN, y);
        cairo_line_to(cr_, RIGHT, y);
        cairo_stroke(cr_);
        y += 5;
    }
    // Words separated by blanks, wrapped within the page's width, each line LINE high.
    void flow(const std::vector<std::string>& utf8Words, double left) {
        // Half a full-width blank, measured in the typeface itself.
        const double blank = width("　", BODY_SIZE) / 2;
        double x = left;
        need(LINE);
        for (const std::string& word : utf8Words) {
            const double w = width(word, BODY_SIZE);
            // The first word of a line is drawn even when it is wider than the page; without x >
            // left it would leave an empty line before it.
            if (x > left && x + w > RIGHT) {
                y += LINE;
                // May turn the page, so a long list goes on at the top of the next one.
                need(LINE);
                x = left;
            }
            text(x, y, word, BODY_SIZE);
            x += w + blank;
        }
        // Moves below the last line drawn. An empty list still takes one line.
        y += LINE;
    }
    // The picture's area of the surface, scaled into a square of `size` points.
    void picture(const Surface& surface, const PixelRect& area, double x, double top, double size) {
        // right and bottom belong to the area, hence the + 1: left 10 and right 19 are 10 pixels.
        const int w = area.right - area.left + 1, h = area.bottom - area.top + 1;
        pages::PagePicture image(w, h);
        for (int row = 0; row < h; ++row)
            for (int column = 0; column < w; ++column) {
                const Rgb p = surface.pixel(area.left + column, area.top + row);
                // Packed as 0xRRGGBB: r 255, g 0, b 0 gives 0xFF0000.
                image.setPixel(column, row,
                               static_cast<std::uint32_t>(p.r) << 16 | static_cast<std::uint32_t>(p.g) << 8 | p.b);
            }
        // Width and height are both scaled to size, so an area that is not square would be
        // distorted.
        image.paint(cr_, x, top, size, size);
    }

    // Numbers the last page; whoever made the canvas ends it.
    void finish() { drawPageNumber(); }

private:
    // The number comes first: after nextPage() the context draws on the following page.
    void endPage() {
        drawPageNumber();
        canvas_.nextPage();
    }
    // Counts up before drawing, so the first page is 1. Pages are numbered as they are completed,
    // when the total is not yet known.
    void drawPageNumber() {
        ++page_;
        const std::string number = "- " + std::to_string(page_) + " -";
        // Lies below BOTTOM, outside the room need() gives out, so no block that asked for its
        // room can run into it.
        text((PageGeometry::A4_WIDTH - width(number, SMALL_SIZE)) / 2, BOTTOM + 14, number, SMALL_SIZE, GREY);
    }

    const pages::PrintFace& face_;
    pages::PageCanvas& canvas_;
    cairo_t* cr_;
    int page_ = 0;
};

// Asks for no room, since it is the first thing drawn and y is still MARGIN.
void drawTitle(Pages& pages, const ClassFigures& figures) {
    pages.text(MARGIN, pages.y, "筆順のまとめ", TITLE_SIZE);
    pages.y += TITLE_SIZE + 6;
    pages.text(MARGIN, pages.y,
               "期間　" + figures.range.from.text() + " 〜 " + figures.range.to.text() + "　　ドライブ " +
                   std::string(1, figures.driveLetter) + ":　　検査 " + count(figures.tests, "回") +
                   "　　検査したパソコン " + count(static_cast<int>(figures.testedPcs.size()), "台"),
               BODY_SIZE);
    pages.y += LINE + 4;
}

// Everything is placed from top, and y moves by the fixed KANJI_BLOCK at the end, whatever the
// height of the bars.
void drawKanjiFigures(Pages& pages, const KanjiFigures& kanji) {
    pages.need(KANJI_BLOCK);
    const double top = pages.y;
    pages.text(MARGIN, top + 8, utf8Of(kanji.kanji), KANJI_SIZE);
    pages.text(BARS_LEFT, top,
               count(kanji.strokeCount, "画") + "　　検査したパソコン " + count(kanji.pcsTested, "台") +
                   "　　まちがえなし " + count(kanji.pcsClean, "台") + "　　検査 " + count(kanji.tests, "回"),
               BODY_SIZE);
    // One bar per stroke, as tall as the share of the PCs that tested the kanji and missed it.
    const double base = top + 16 + SMALL_SIZE + BAR_HEIGHT;
    for (int s = 1; s <= kanji.strokeCount; ++s) {
        // Indexed by stroke number from 1, so missedBy needs at least strokeCount + 1 entries.
        const int missed = kanji.missedBy[static_cast<std::size_t>(s)];
        const double x = BARS_LEFT + (s - 1) * BAR_PITCH;
        // BAR_HEIGHT is a double, so fractions survive: 3 of 4 PCs give 26 * 3 / 4 = 19.5. A kanji
        // no PC tested gets height 0 instead of a division by zero.
        const double height = kanji.pcsTested > 0 ? BAR_HEIGHT * missed / kanji.pcsTested : 0;
        // The grey foot is drawn for each stroke, so one that nobody missed still has its place in
        // the row; a red bar then covers it.
        pages.box(x, base - 0.6, BAR_WIDTH, 0.6, GREY, true);
        if (missed > 0) pages.box(x, base - height, BAR_WIDTH, height, RED, true);
        const std::string number = std::to_string(missed), stroke = std::to_string(s);
        // Centred over the bar and riding on its top; with height 0 it sits just above the foot.
        pages.text(x + (BAR_WIDTH - pages.width(number, SMALL_SIZE)) / 2, base - height - SMALL_SIZE - 1, number,
                   SMALL_SIZE, missed > 0 ? RED : GREY);
        pages.text(x + (BAR_WIDTH - pages.width(stroke, SMALL_SIZE)) / 2, base + 2, stroke, SMALL_SIZE, GREY);
    }
    pages.y = top + KANJI_BLOCK;
}

// The pictures of the most-missed strokes; the kanji whose stroke data could not be read.
std::vector<std::string> drawMostMissed(Pages& pages, const ClassFigures& figures) {
    std::vector<std::string> withoutPicture;
    // The pictures stand side by side in one row, so room is asked for once.
    pages.need(PICTURE_BLOCK);
    const double top = pages.y;
    for (std::size_t i = 0; i < figures.mostMissed.size(); ++i) {
        const MissedStroke& missed = figures.mostMissed[i];
        const double x = MARGIN + static_cast<double>(i) * PICTURE_PITCH;
        try {
            // The picture is made before picture() starts to draw, so a Failure there leaves the
            // square empty. Other exceptions are not caught and end the report.
            pages.picture(missedStrokePicture(missed.kanji, missed.stroke), MISSED_STROKE_AREA, x, top, PICTURE_SIZE);
        } catch (const Failure& failure) {
            // Goes to stderr because standard output may be carrying the CSV.
            std::fprintf(stderr, "mojitan-report: no picture of %s: %s\n", utf8Of(missed.kanji).c_str(),
                         failure.what());
            withoutPicture.push_back(missed.kanji);
        }
        // Outside the try, so the frame and its captions appear with or without a picture.
        pages.box(x, top, PICTURE_SIZE, PICTURE_SIZE, GREY, false);
        pages.text(x, top + PICTURE_SIZE + 4,
                   std::to_string(i + 1) + ".　" + utf8Of(missed.kanji) + "　" + count(missed.stroke, "画目"),
                   BODY_SIZE);
        pages.text(x, top + PICTURE_SIZE + 4 + LINE, "まちがえたパソコン " + count(missed.pcs, "台"), SMALL_SIZE);
    }
    pages.y = top + PICTURE_BLOCK;
    return withoutPicture;
}

void drawNotes(Pages& pages, const ClassFigures& figures, const std::vector<std::string>& withoutPicture) {
    // With nothing to tell, the heading is left out too.
    if (figures.notes.empty() && withoutPicture.empty() && figures.logFolderFailureCode == 0 &&
        figures.sharedPcNumbers.empty())
        return;
    pages.heading("注意");
    if (figures.logFolderFailureCode != 0)
        pages.flow({"ログのフォルダー（mjtn\\log）を使えません（番号 " + std::to_string(figures.logFolderFailureCode) +
                        "）：どのパソコンの検査も読めません"},
                   MARGIN);
    // This warning is already UTF-8, unlike pcLabel() and the note labels, which are CP932 and go
    // through utf8Of().
    for (const SharedPcNumber& shared : figures.sharedPcNumbers) pages.flow({sharedPcNumberWarning(shared)}, MARGIN);
    for (const PcNote& note : figures.notes) {
        // One line of words per PC, with a word for each kind of trouble it had. Label and count
        // form a single word, so flow() cannot break the line between them.
        std::vector<std::string> words{utf8Of(pcLabel(note.pc))};
        if (note.unloggedTests > 0)
            words.push_back(utf8Of(unloggedTestsLabel()) + " " + count(note.unloggedTests, "回"));
        if (note.cutOffLines > 0) words.push_back(utf8Of(cutOffLinesLabel()) + " " + count(note.cutOffLines, "行"));
        if (note.unreadableLines > 0)
            words.push_back(utf8Of(unreadableLinesLabel()) + " " + count(note.unreadableLines, "行"));
        if (note.undatedLines > 0)
            words.push_back(utf8Of(undatedLinesLabel()) + " " + count(note.undatedLines, "行"));
        if (note.logFailureCode != 0)
            words.push_back("ログを読めません（番号 " + std::to_string(note.logFailureCode) + "）");
        pages.flow(words, MARGIN);
    }
    for (const std::string& kanji : withoutPicture)
        pages.flow({utf8Of(kanji) + "　筆順データがないため、図がありません"}, MARGIN);
}

} // namespace

// The sections are drawn in reading order on one running y. The kanji that drawMostMissed() could
// not picture are carried along to drawNotes() at the end.
void drawReportPages(pages::PageCanvas& canvas, const ClassFigures& figures, const PageFont& font) {
    Pages pages(pages::printFace(font.file, font.faceIndex), canvas);
    drawTitle(pages, figures);

    pages.heading("漢字ごとの結果");
    if (figures.kanji.empty()) pages.flow({"この期間の検査はありません"}, MARGIN);
    for (const KanjiFigures& kanji : figures.kanji) drawKanjiFigures(pages, kanji);

    pages.heading("まちがえの多い筆順");
    // Declared outside the branch, so it is simply empty when no stroke was missed.
    std::vector<std::string> withoutPicture;
    if (figures.mostMissed.empty()) {
        pages.flow({"まちがえた筆順はありません"}, MARGIN);
    } else {
        withoutPicture = drawMostMissed(pages, figures);
    }

    pages.heading("パソコンごとの検査");
    if (figures.testedPcs.empty()) pages.flow({"なし"}, MARGIN);
    for (const PcTests& pc : figures.testedPcs) {
        std::vector<std::string> words{utf8Of(pcLabel(pc.pc))};
        for (const std::string& kanji : pc.kanji) words.push_back(utf8Of(kanji));
        pages.flow(words, MARGIN);
    }

    pages.heading("検査のないパソコン");
    std::vector<std::string> untested;
    for (int pc : figures.untestedPcs) untested.push_back(utf8Of(pcLabel(pc)));
    // The word for "none" goes into the list itself, so flow() has something to print under the
    // heading.
    if (untested.empty()) untested.push_back("なし");
    pages.flow(untested, MARGIN);

    drawNotes(pages, figures, withoutPicture);
    // endPage() numbers a page only when another follows, so the last one needs this.
    pages.finish();
}

// The document's bytes are taken with finish() only after the last page is drawn. Exceptions pass
// to the caller.
std::string renderReportPdf(const ClassFigures& figures, const PageFont& font) {
    pages::printFace(font.file, font.faceIndex);  // a missing typeface before the document is begun
    pages::PdfDocument document("筆順のまとめ", "mojitan-report");
    drawReportPages(document, figures, font);
    return document.finish();
}

} // namespace mojitan::report
