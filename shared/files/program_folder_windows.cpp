/*
 * Asks Windows for the executable's full path and keeps its folder.
 */
#include "shared/files/program_folder.h"

#include <windows.h>

namespace mojitan {

std::filesystem::path programFolder() {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) return {};
        // A length equal to the buffer's size means the path was cut: 260 filled, retry with 520.
        if (length < name.size()) {
            name.resize(length);
            break;
        }
        name.resize(name.size() * 2);
    }
    return std::filesystem::path(name).parent_path();
}

} // namespace mojitan
