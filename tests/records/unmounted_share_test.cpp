// A drive whose folder /etc/fstab names as a mount point is a drive only while the share is
// mounted there: an empty mount point (the server was down at boot, `nofail`) gives 72 to the
// pupil's save and the teacher's read before anything is created on the PC's own disk.

#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "shared/files/cp932.h"
#include "shared/files/drive_mounts.h"
#include "shared/records/result_record.h"
#include "tests/support/failure_matchers.h"
#include "tests/support/temp_folder.h"

namespace mojitan {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

ResultRecord aRecord() {
    ResultRecord record;
    record.setMistaken(2);
    record.setKanji("右"_sj);
    return record;
}

class UnmountedShare : public ::testing::Test {
protected:
    TempFolder folder;
    fs::path drive = folder.addDrive('Q');
    fs::path fstab = folder.path() / "fstab";
    fs::path mountInfo = folder.path() / "mountinfo";

    // An fstab as an administrator writes it: comments, other file systems, and the class
    // share at drive Q's folder (its last letter written the way fstab escapes characters).
    void fstabNamesDriveQ() {
        std::ofstream(fstab) << "# /etc/fstab\n"
                             << "UUID=1234 / ext4 errors=remount-ro 0 1\n"
                             << "\n"
                             << "  //server/class  " << (folder.path() / "drives").string() << "/\\161"
                             << "  cifs  credentials=/etc/mojitan/share.cred,_netdev,nofail  0  0\n"
                             << "/dev/sdb1 none swap sw 0 0\n";
    }
    void mountInfoLists(const fs::path& mounted) {
        std::ofstream(mountInfo) << "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                                 << "95 22 0:51 / " << mounted.string()
                                 << " rw,relatime shared:50 - cifs //server/class rw,vers=3.0\n";
    }
    bool nothingCreated() const { return fs::is_empty(drive); }

    ~UnmountedShare() override { setMountTables("/etc/fstab", "/proc/self/mountinfo"); }
};

TEST_F(UnmountedShare, AnEmptyMountPointIsADriveNotReady) {
    fstabNamesDriveQ();
    mountInfoLists(folder.path() / "elsewhere");
    setMountTables(fstab, mountInfo);
    EXPECT_FAILURE(writeResultRecord("Q", "7", aRecord()), FailureCode::DRIVE_NOT_READY);
    EXPECT_FAILURE(readResultRecord("Q", "7"), FailureCode::DRIVE_NOT_READY);
    EXPECT_FAILURE(createFolder(resultFolderPath("Q")), FailureCode::DRIVE_NOT_READY);
    EXPECT_TRUE(nothingCreated());
}

TEST_F(UnmountedShare, AMountedShareAndFoldersFstabDoesNotNameAreDrives) {
    // Mounted: the mount table lists the folder.
    fstabNamesDriveQ();
    mountInfoLists(drive);
    setMountTables(fstab, mountInfo);
    writeResultRecord("Q", "7", aRecord());
    EXPECT_EQ(readResultRecord("Q", "7")->bytes(), aRecord().bytes());

    // A folder fstab does not name is used as it is, mounted or not (make run's drives).
    std::ofstream(fstab) << "UUID=1234 / ext4 errors=remount-ro 0 1\n";
    mountInfoLists(folder.path() / "elsewhere");
    writeResultRecord("Q", "8", aRecord());
    EXPECT_TRUE(fs::exists(drive / "mjtn" / "8.dat"));

    // Tables that cannot be read name nothing.
    setMountTables(folder.path() / "no-fstab", folder.path() / "no-mountinfo");
    writeResultRecord("Q", "9", aRecord());
    EXPECT_TRUE(fs::exists(drive / "mjtn" / "9.dat"));
}

TEST_F(UnmountedShare, ARealMountComesAndGoes) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
    const fs::path share = folder.path() / "server";
    fs::create_directories(share);
    fstabNamesDriveQ();
    setMountTables(fstab, "/proc/self/mountinfo");
    if (::mount(share.c_str(), drive.c_str(), nullptr, MS_BIND, nullptr) != 0) GTEST_SKIP() << "no bind mounts here";
    writeResultRecord("Q", "7", aRecord());
    ASSERT_EQ(::umount(drive.c_str()), 0);
    EXPECT_EQ(TempFolder::read(share / "mjtn" / "7.dat"), aRecord().bytes());

    EXPECT_FAILURE(writeResultRecord("Q", "7", aRecord()), FailureCode::DRIVE_NOT_READY);
    EXPECT_FAILURE(readResultRecord("Q", "7"), FailureCode::DRIVE_NOT_READY);
    EXPECT_TRUE(nothingCreated());
}

} // namespace
} // namespace mojitan
