/*
 * Writes each message to standard error as one whole line, and makes a request's path fit to stand
 * in such a line.
 */
#include "server/request_log.h"

#include <unistd.h>

#include <cstdio>
#include <mutex>

namespace mojitan::server {

void logLine(std::string_view text) {
    static std::mutex mutex;
    std::string line(text);
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    line += '\n';
    std::lock_guard lock(mutex);
    // One write a line, so that lines of threads never mix.
    std::size_t done = 0;
    // write() may take only part of a line, so the rest is sent again; an error drops what
    // remains.
    while (done < line.size()) {
        const ssize_t n = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
}

std::string shownPath(std::string_view path) {
    constexpr std::size_t SHOWN = 200;
    std::string shown;
    for (std::size_t i = 0; i < path.size() && shown.size() < SHOWN; ++i) {
        const auto c = static_cast<unsigned char>(path[i]);
        // The backslash is escaped too, so an escape in the log cannot be confused with the same
        // characters in a path: a newline shows as \x0A, a backslash as \x5C.
        if (c < 0x20 || c == 0x7F || c == '\\' || c >= 0x80) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            shown += escaped;
        } else {
            shown += static_cast<char>(c);
        }
    }
    if (shown.size() >= SHOWN) shown += "…";
    return shown;
}

} // namespace mojitan::server
