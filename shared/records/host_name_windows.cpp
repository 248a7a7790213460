/*
 * Takes the name from GetComputerNameA, which turns size from buffer capacity into length without
 * terminator.
 */
#include "shared/records/host_name.h"

#include <windows.h>

namespace mojitan {

std::string thisHostName() {
    char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = sizeof name;
    if (!::GetComputerNameA(name, &size)) return {};
    return hostNameColumn(std::string_view(name, size));
}

} // namespace mojitan
