#pragma once
// Numbers as the programs show and read them.

#include <source_location>
#include <string>
#include <string_view>

namespace mojitan {

// Decimal text of a number: a leading blank for zero and positive numbers, a minus sign for
// negative ones, no trailing blank (5 → " 5", −5 → "-5", 12.5 → " 12.5").
std::string numberText(double value);

// The number at the start of a text: leading blanks skipped, an optional sign, digits and one
// decimal point, or &H / &O followed by hexadecimal / octal digits; it ends at the first
// character that cannot continue it (a blank included). A text that does not start like a
// number gives 0; a value beyond single precision fails with code 6.
float leadingNumber(std::string_view text, std::source_location step = std::source_location::current());

} // namespace mojitan
