#pragma once
// The name this machine gives itself, for the lesson log's host name column: what is not a
// letter, digit, '-', '_' or '.' becomes '_', cut to HOST_NAME_LIMIT bytes; empty when the
// system gives none.

#include <string>
#include <string_view>

namespace mojitan {

std::string thisHostName();

// The column's form of a name as the system gives it (shared by both platforms).
std::string hostNameColumn(std::string_view systemName);

} // namespace mojitan
