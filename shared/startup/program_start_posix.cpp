#include "shared/startup/program_start.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "shared/files/utf8_path.h"

namespace mojitan {

namespace {

std::filesystem::path& startFolder() {
    static std::filesystem::path folder;
    return folder;
}

} // namespace

void beginProgram(std::string_view) {
    std::error_code ignored;
    startFolder() = std::filesystem::current_path(ignored);
}

std::vector<std::string> programArguments(int argc, char** argv) { return {argv, argv + argc}; }

std::filesystem::path callerFolder() {
    const char* caller = std::getenv("MOJITAN_CALLER_FOLDER");
    if (caller != nullptr && *caller != '\0') return pathFromUtf8(caller);
    return startFolder();
}

} // namespace mojitan
