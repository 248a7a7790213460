#include "shared/startup/single_instance.h"

namespace mojitan {

// A page is a program of its own: each tab runs one copy (a tablet shows one tab at a time,
// and a page reloaded is the same copy started again).
bool claimSingleInstance(std::string_view, std::string_view) { return true; }

} // namespace mojitan
