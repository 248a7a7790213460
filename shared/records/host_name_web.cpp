#include "shared/records/host_name.h"

#include <cstdlib>

namespace mojitan {

// A page has no host name of its own (the C library answers "emscripten"): the page names
// its device in MOJITAN_HOST_NAME (web/page.js), "web" unless it was given one.
std::string thisHostName() {
    const char* name = std::getenv("MOJITAN_HOST_NAME");
    return hostNameColumn(name != nullptr && *name != '\0' ? name : "web");
}

} // namespace mojitan
