// The names of the teacher's document files, the same on every platform.
#include "pages/document_file.h"

#include <system_error>

#include "shared/files/utf8_path.h"
#include "shared/settings/settings_file.h"
#include "shared/startup/program_start.h"

namespace mojitan::pages {

std::string numberedName(const std::string& stem, int n) {
    return n == 1 ? stem : stem + " (" + std::to_string(n) + ")";
}

std::filesystem::path commandLineFile(std::string_view utf8Name) {
    const std::filesystem::path file = pathFromUtf8(utf8Name);
    // On Windows a path with a root but no drive, such as \out\a.pdf, still counts as relative, so
    // the text itself is tested for a root too.
    if (!file.is_relative() || startsFromARoot(utf8Name)) return file;
    const std::filesystem::path caller = callerFolder();
    std::error_code error;
    // With the error code, current_path gives an empty path instead of throwing; the name is then
    // joined to the caller's folder.
    if (caller.empty() || caller == std::filesystem::current_path(error)) return file;
    return caller / file;
}

} // namespace mojitan::pages
