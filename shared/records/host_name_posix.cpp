/*
 * Takes the name from gethostname; the zeroed spare byte ends a truncated one.
 */
#include "shared/records/host_name.h"

#include <unistd.h>

#include <climits>

namespace mojitan {

std::string thisHostName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return hostNameColumn(name);
}

} // namespace mojitan
