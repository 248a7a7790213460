#pragma once
// A modal error box on the display through SDL, for failures before (or without) a window.

#include <string_view>

namespace mojitan {

// Shows the box (UTF-8 title and text) and returns once it is dismissed; false when no
// display can show it.
bool showErrorMessageBox(std::string_view title, std::string_view text);

} // namespace mojitan
