/*
 * Finds the running executable's folder through Linux's /proc link.
 */
#include "shared/files/program_folder.h"

#include <unistd.h>

#include <system_error>

namespace mojitan {

std::filesystem::path programFolder() {
    std::error_code error;
    // With the error_code overload, an unreadable link gives an empty path, not an exception.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : self.parent_path();
}

} // namespace mojitan
