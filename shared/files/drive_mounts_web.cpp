#include "shared/files/drive_mounts.h"

#include "shared/files/class_server_web.h"

// The page's drives are folders of its own file system; the class's drive counts as mounted
// while the class server answers for it (class_server_web.h). No fstab or mountinfo here.

namespace mojitan {

void setMountTables(const std::filesystem::path&, const std::filesystem::path&) {}

bool mountPointNotMounted(const std::filesystem::path& driveFolder) {
    return isClassDriveFolder(driveFolder.string()) && !classServerAnswers();
}

} // namespace mojitan
