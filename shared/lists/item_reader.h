#pragma once
// The item reader with which both programs read every text data file: items end at a comma
// or a colon outside double quotes, or at CR (LF); a lone LF is an ordinary character.

#include <source_location>
#include <string>

namespace mojitan {

// The next item of the open text file `number`; 54 at the end of the file, 15 on a line
// longer than 32767 bytes.
std::string readItem(int number, std::source_location step = std::source_location::current());

} // namespace mojitan
