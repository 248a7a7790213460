#pragma once
// Whether a drive's folder that is meant to hold a mounted share really holds it. A share
// mounted with `nofail` that was not there at boot leaves an empty folder behind; a save into
// it would land on the PC's own disk and the teacher would never see it. So a folder that
// /etc/fstab names as a mount point counts as a drive only while it is mounted, that is,
// listed in /proc/self/mountinfo (an automount point counts: the share comes when used).
// Folders that fstab does not name (make run's build/drives, tests) are drives as they are.

#include <filesystem>

namespace mojitan {

// The two tables read; tests point them at files of their own. Defaults: /etc/fstab and
// /proc/self/mountinfo.
void setMountTables(const std::filesystem::path& fstab, const std::filesystem::path& mountInfo);

// Whether fstab names the folder as a mount point and the folder is not mounted now. Both
// tables are read on every call (a share can go and come back while a program runs); a table
// that cannot be read names nothing and mounts nothing.
bool mountPointNotMounted(const std::filesystem::path& driveFolder);

} // namespace mojitan
