/*
 * Answers no for every name, the empty one included.
 */
#include "shared/files/device_names.h"

namespace mojitan {

bool isDeviceName(std::string_view) { return false; }

} // namespace mojitan
