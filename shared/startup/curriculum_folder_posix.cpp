#include "shared/startup/curriculum_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace mojitan {

namespace {

std::string currentFolder() {
    std::error_code ignored;
    const std::filesystem::path folder = std::filesystem::current_path(ignored);
    return folder.empty() ? std::string("the current folder") : folder.string();
}

} // namespace

void enterCurriculumFolder() {
    const char* named = std::getenv("MOJITAN_CURRICULUM");
    if (named != nullptr && *named != '\0' && ::chdir(named) != 0)
        throw CurriculumMissing(std::string("the curriculum folder ") + named + " cannot be opened: " +
                                std::strerror(errno));
    // The file name as it lies on disk (UTF-8), where the programs open it as "種類.txt".
    const int fd = ::open("種類.txt", O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw CurriculumMissing("the category list 種類.txt in " + currentFolder() + " cannot be read: " +
                                std::strerror(errno) + " (is the curriculum installed?)");
    ::close(fd);
}

} // namespace mojitan
