#pragma once
// The window's text grid for printed lines: columns of one half-width character (9 px),
// rows of one character (18 px), print zones of 14 columns. A column is one byte of CP932
// text, so a full-width character takes two. Printing draws transparently at 1 × 1.

#include <initializer_list>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

namespace mojitan {

class Surface;
class Typeface;

constexpr int TEXT_COLUMN_WIDTH = 9;
constexpr int TEXT_ROW_HEIGHT = 18;
constexpr int PRINT_ZONE_COLUMNS = 14;

// How a printed line goes on after an item.
enum class PrintContinuation {
    DIRECTLY,   // the next item follows at once
    NEXT_ZONE,  // the next item starts at the next 14-column print zone
};

// One item of a printed line, already in its printed form.
struct PrintItem {
    std::string cp932;
    PrintContinuation then = PrintContinuation::DIRECTLY;

    // A text, printed as it stands.
    static PrintItem text(std::string_view cp932Text, PrintContinuation then = PrintContinuation::DIRECTLY);
    // A number, printed as its number text (a blank in place of a plus sign) and one blank.
    static PrintItem number(double value, PrintContinuation then = PrintContinuation::DIRECTLY);
};

class TextGrid {
public:
    int column() const { return column_; }
    int row() const { return row_; }
    int colour() const { return colour_; }

    void setPosition(int column, int row);
    // Fails with code 5 for a number outside the palette.
    void setColour(int colour, std::source_location step = std::source_location::current());

    // Prints the text at the current position and moves the position past it.
    void print(Surface& surface, Typeface& typeface, std::string_view cp932Text,
               std::source_location step = std::source_location::current());
    // Moves to the start of the next print zone (always forward, at least one column).
    void nextZone();
    // Moves to column 0 of the next row.
    void lineEnd();

    void printLine(Surface& surface, Typeface& typeface, const std::vector<PrintItem>& items,
                   std::source_location step = std::source_location::current());

private:
    int column_ = 0, row_ = 0;
    int colour_ = 15;  // the window's foreground colour at start-up
};

} // namespace mojitan
