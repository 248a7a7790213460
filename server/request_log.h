#pragma once
// The server's messages, one line each on standard error (the journal under systemd): every
// refused request with its answer and reason, every failure of the share, the start. A line
// names the client's address, the method and the path (control bytes escaped, cut at 200
// bytes); keys travel only in the Authorization header and the URL fragment, so no line ever
// holds one.

#include <string>
#include <string_view>

namespace mojitan::server {

void logLine(std::string_view text);

// A request's path as a log line shows it.
std::string shownPath(std::string_view path);

} // namespace mojitan::server
