#include "shared/files/drive_mounts.h"

namespace mojitan {

// Windows mounts no share onto a folder of the local disk: a mapped drive that is not
// connected has no root at all and is reported missing (72) as it stands.
void setMountTables(const std::filesystem::path&, const std::filesystem::path&) {}

bool mountPointNotMounted(const std::filesystem::path&) { return false; }

} // namespace mojitan
