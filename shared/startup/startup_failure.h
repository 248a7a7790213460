#pragma once
// A program that cannot reach its first frame (no display, no typeface, no curriculum) was
// most likely started from the desktop menu, where nobody reads stderr: the reason goes to
// stderr for the log and into a message box for the person at the PC.

#include <string_view>

namespace mojitan {

// Writes "<program>: <reason>" to stderr and shows the box with the window's caption as its
// title (UTF-8): what happened and what to do, in Japanese and in English, then the reason
// itself. Without a display only stderr remains.
void reportStartupFailure(std::string_view program, std::string_view caption, std::string_view reason);

} // namespace mojitan
