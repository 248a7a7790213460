#pragma once
// Names the system keeps for its devices. On Windows "CON", "NUL", "COM1", "LPT1.txt" … name
// a device in every folder: a kanji list naming one would open the console or a port instead
// of a stroke file. Linux keeps no such names.

#include <string_view>

namespace mojitan {

// Whether a file name (UTF-8, no separator) names a device: CON, PRN, AUX, NUL, COM1–COM9,
// LPT1–LPT9 in any letter case, with or without an extension, trailing blanks and dots.
bool isDeviceName(std::string_view utf8Name);

} // namespace mojitan
