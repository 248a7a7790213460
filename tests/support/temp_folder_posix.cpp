/*
 * Test folder helpers for POSIX systems: getpid gives the process number, and a directory symlink
 * shares a folder.
 */
#include "tests/support/temp_folder.h"

#include <unistd.h>

namespace mojitan::testing {

int processNumber() { return static_cast<int>(::getpid()); }

void linkOrCopyFolder(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::filesystem::create_directory_symlink(from, to);
}

} // namespace mojitan::testing
