/*
 * Puts code, source position and optional detail into the exception's message when a failure is
 * constructed, and throws it through fail().
 */
#include "shared/files/failure.h"

namespace mojitan {

namespace {
// Gives "failure 63 at a.cpp:12: detail"; with an empty detail the text ends after the line
// number.
std::string describe(FailureCode code, std::source_location step, const std::string& detail) {
    std::string text = "failure " + std::to_string(codeNumber(code)) + " at " + step.file_name() +
                       ":" + std::to_string(step.line());
    if (!detail.empty()) text += ": " + detail;
    return text;
}
} // namespace

Failure::Failure(FailureCode code, std::source_location step, const std::string& detail)
    : std::runtime_error(describe(code, step, detail)), code_(code), step_(step) {}

void fail(FailureCode code, std::source_location step, const std::string& detail) {
    throw Failure(code, step, detail);
}

} // namespace mojitan
