/*
 * Reports why a program could not start, first on stderr and then in a message box. The stderr
 * line is flushed before the box is tried, so the reason is already out whatever becomes of the
 * box.
 */
#include "shared/startup/startup_failure.h"

#include <cstdio>
#include <string>

#include "shared/screen/backends/sdl_message_box.h"

namespace mojitan {

namespace {

std::string startupFailureText(std::string_view reason) {
    std::string text;
    text += "プログラムを始められませんでした。\n";
    text += "この画面を先生かコンピューター室の管理者に見せてください。\n\n";
    text += "The program could not start.\n";
    text += "Please show this message to the teacher or to the computer room's administrator.\n\n";
    text += reason;
    return text;
}

} // namespace

void reportStartupFailure(std::string_view program, std::string_view caption, std::string_view reason) {
    // A string_view need not end in a zero byte, so its length is passed as the precision.
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(program.size()), program.data(),
                 static_cast<int>(reason.size()), reason.data());
    std::fflush(stderr);
    if (!showErrorMessageBox(caption, startupFailureText(reason)))
        std::fprintf(stderr, "%.*s: no message box could be shown either\n", static_cast<int>(program.size()),
                     program.data());
}

} // namespace mojitan
