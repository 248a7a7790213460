#pragma once
// Numbered failures. Every operation of the shared layer reports a failure by throwing
// Failure{code, step}; each program catches it in its one failure handler.

#include <source_location>
#include <stdexcept>
#include <string>

namespace mojitan {

enum class FailureCode : int {
    ARGUMENT_OUT_OF_RANGE = 5,
    OVERFLOW = 6,
    OUT_OF_MEMORY = 7,
    INDEX_OUT_OF_RANGE = 9,
    DIVISION_BY_ZERO = 11,
    LINE_TOO_LONG = 15,
    FILE_SYSTEM_ERROR = 27,
    BAD_FILE_NUMBER = 50,
    FILE_ALREADY_OPEN = 52,
    READ_PAST_END = 54,
    BAD_FILE_NAME = 55,
    FILE_NOT_OPEN = 57,
    NOT_FOUND = 63,
    ALREADY_EXISTS = 64,
    TOO_MANY_FILES = 66,
    PARTIAL_RECORD = 67,
    FIELDS_TOO_LONG = 68,
    DRIVE_NOT_READY = 72,
    ACCESS_DENIED = 75,
};

constexpr int codeNumber(FailureCode code) { return static_cast<int>(code); }

// The step is the source line of the program statement whose operation failed: operations
// take std::source_location::current() as a defaulted last argument, so it is the caller's.
//
// How a step travels: a routine that draws, reads a file or waits on behalf of a program
// statement (a program's drawMessageBar, readList, loadKanjiStrokes, writeResultRecord …)
// takes the same defaulted `std::source_location step` as its last parameter and hands it on
// to every operation it calls. A failure deep inside therefore names the line of the program
// that asked for the work, which is the number a failure report shows (stepLine()), not a
// line of the helper.
class Failure : public std::runtime_error {
public:
    Failure(FailureCode code, std::source_location step, const std::string& detail = {});

    FailureCode code() const { return code_; }
    int number() const { return codeNumber(code_); }
    std::source_location step() const { return step_; }
    int stepLine() const { return static_cast<int>(step_.line()); }

private:
    FailureCode code_;
    std::source_location step_;
};

[[noreturn]] void fail(FailureCode code, std::source_location step, const std::string& detail = {});

} // namespace mojitan
