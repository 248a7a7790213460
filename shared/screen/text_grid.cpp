/*
 * Keeps a cursor in columns and rows and turns it into pixel positions for Surface::drawText.
 * printLine prints its items in turn, each from where the last one left the cursor, then moves to
 * the next row.
 */
#include "shared/screen/text_grid.h"

#include "shared/files/numbers.h"
#include "shared/screen/surface.h"

namespace mojitan {

PrintItem PrintItem::text(std::string_view cp932Text, PrintContinuation then) {
    return PrintItem{std::string(cp932Text), then};
}

PrintItem PrintItem::number(double value, PrintContinuation then) {
    return PrintItem{numberText(value) + " ", then};
}

void TextGrid::setPosition(int column, int row) {
    column_ = column;
    row_ = row;
}

void TextGrid::setColour(int colour, std::source_location step) {
    Palette::colour(colour, step);  // fails with 5 outside 0–15
    colour_ = colour;
}

void TextGrid::print(Surface& surface, Typeface& typeface, std::string_view cp932Text,
                     std::source_location step) {
    if (cp932Text.empty()) return;
    surface.drawText(double(column_) * TEXT_COLUMN_WIDTH, double(row_) * TEXT_ROW_HEIGHT, cp932Text, 1, 1,
                     colour_, typeface, step);
    // One byte is one column, matching the 9 pixels per byte that drawText advances: two
    // full-width characters take 4 columns.
    column_ += static_cast<int>(cp932Text.size());
}

void TextGrid::nextZone() {
    int zone = column_ / PRINT_ZONE_COLUMNS;
    // Division truncates toward zero, so column -3 gives zone 0; lowering it to -1 makes the next
    // zone start at 0, not 14.
    if (column_ < 0 && column_ % PRINT_ZONE_COLUMNS != 0) --zone;  // round toward the left
    column_ = (zone + 1) * PRINT_ZONE_COLUMNS;
}

void TextGrid::lineEnd() {
    column_ = 0;
    ++row_;
}

void TextGrid::printLine(Surface& surface, Typeface& typeface, const std::vector<PrintItem>& items,
                         std::source_location step) {
    for (const PrintItem& item : items) {
        print(surface, typeface, item.cp932, step);
        if (item.then == PrintContinuation::NEXT_ZONE) nextZone();
    }
    lineEnd();
}

} // namespace mojitan
