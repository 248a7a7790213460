/*
 * Test folder helpers for Windows: the process id comes from the system, and a folder is copied
 * with its subfolders.
 */
#include "tests/support/temp_folder.h"

#include <windows.h>

namespace mojitan::testing {

int processNumber() { return static_cast<int>(::GetCurrentProcessId()); }

void linkOrCopyFolder(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
}

} // namespace mojitan::testing
