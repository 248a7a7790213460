// What stands in the class folder where a PC's file belongs, when it is not that PC's own
// regular file: a link (to a file outside the share, to another PC's file, to nowhere, to a
// device), a hard link (to a file outside the share, to another PC's file), a FIFO, a device node, or a class folder that is itself a link. A save and a
// teacher's read both fail with 75, promptly; nothing is written or created outside the
// folder, and nothing of another PC is taken for this one.

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "shared/files/cp932.h"
#include "shared/files/safe_open.h"
#include "shared/records/result_log.h"
#include "shared/records/result_record.h"
#include "tests/support/failure_matchers.h"
#include "tests/support/temp_folder.h"

namespace mojitan {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

ResultRecord recordFor(std::string_view kanji, int mistakenStroke) {
    ResultRecord record;
    record.setMistaken(mistakenStroke);
    record.setKanji(kanji);
    return record;
}

struct Room {
    TempFolder folder;
    fs::path drive = folder.addDrive('Q');
    fs::path mjtn = drive / "mjtn";
    fs::path outside = folder.path() / "outside";  // beside the drive, off the share
    std::string outsideBytes = "a file the programs must never touch";

    Room() {
        fs::create_directories(mjtn);
        fs::create_directories(outside);
        folder.write("outside/victim.txt", outsideBytes);
        writeResultRecord("Q", "8", recordFor("右"_sj, 5));  // another PC's result
    }
};

TEST(ForeignFiles, APcFileThatIsNotItsOwnRegularFileIsRefused) {
    struct Case {
        const char* what;
        std::function<void(const Room&)> plant;  // puts something where 7.dat belongs
        bool needsRoot;
    };
    const Case cases[] = {
        {"a link to a file outside the share",
         [](const Room& r) { fs::create_symlink(r.outside / "victim.txt", r.mjtn / "7.dat"); }, false},
        {"a link to another PC's file", [](const Room& r) { fs::create_symlink("8.dat", r.mjtn / "7.dat"); }, false},
        {"a dangling link out of the share",
         [](const Room& r) { fs::create_symlink(r.outside / "made.txt", r.mjtn / "7.dat"); }, false},
        {"a link to /dev/null", [](const Room& r) { fs::create_symlink("/dev/null", r.mjtn / "7.dat"); }, false},
        {"a hard link to a file outside the share",
         [](const Room& r) { fs::create_hard_link(r.outside / "victim.txt", r.mjtn / "7.dat"); }, false},
        {"a hard link to another PC's file", [](const Room& r) { fs::create_hard_link(r.mjtn / "8.dat", r.mjtn / "7.dat"); },
         false},
        {"a FIFO", [](const Room& r) { ASSERT_EQ(::mkfifo((r.mjtn / "7.dat").c_str(), 0666), 0); }, false},
        {"a block device",
         [](const Room& r) { ASSERT_EQ(::mknod((r.mjtn / "7.dat").c_str(), S_IFBLK | 0666, makedev(7, 200)), 0); }, true},
        {"a character device (null)",
         [](const Room& r) { ASSERT_EQ(::mknod((r.mjtn / "7.dat").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && ::geteuid() != 0) continue;
        Room room;
        c.plant(room);
        EXPECT_FAILURE(writeResultRecord("Q", "7", recordFor("左"_sj, 1)), FailureCode::ACCESS_DENIED);
        EXPECT_FAILURE(readResultRecord("Q", "7"), FailureCode::ACCESS_DENIED);
        EXPECT_EQ(TempFolder::read(room.outside / "victim.txt"), room.outsideBytes);
        EXPECT_FALSE(fs::exists(room.outside / "made.txt"));
        EXPECT_EQ(TempFolder::read(room.mjtn / "8.dat"), recordFor("右"_sj, 5).bytes());
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(room.mjtn / "7.dat")) ||
                    !fs::is_regular_file(fs::symlink_status(room.mjtn / "7.dat")) ||
                    fs::hard_link_count(room.mjtn / "7.dat") == 2);  // left as it was
    }
}

// A name that is another PC's file without being a link or a second name of it here: what
// a link on the share's server looks like to its clients (the server follows it and shows
// the file it leads to). A file mounted over the name stands in for it on a local disk. The
// save, the lesson log's line, a single read and the teacher's pass (the 40 files of one
// folder) refuse it with 75, and the other PC's file keeps its bytes.
TEST(ForeignFiles, ARecordOrLogThatIsTheSameFileAsAnotherPcsIsRefused) {
    Room room;
    fs::create_directories(room.mjtn / "log");
    LoggedTest test = LoggedTest::now();
    test.kanji = "右"_sj;
    test.strokeCount = 5;
    test.pc = 8;
    appendResultLog("Q", test);
    const std::string record8 = TempFolder::read(room.mjtn / "8.dat"), log8 = TempFolder::read(room.mjtn / "log" / "8.csv");
    room.folder.write("drives/q/mjtn/7.dat", "");
    room.folder.write("drives/q/mjtn/log/7.csv", "");
    struct Mounted {
        fs::path over;
        bool done;
        Mounted(const fs::path& file, const fs::path& name)
            : over(name), done(::mount(file.c_str(), name.c_str(), nullptr, MS_BIND, nullptr) == 0) {}
        ~Mounted() {
            if (done) ::umount2(over.c_str(), MNT_DETACH);
        }
    };
    const Mounted record(room.mjtn / "8.dat", room.mjtn / "7.dat"), log(room.mjtn / "log" / "8.csv", room.mjtn / "log" / "7.csv");
    if (!record.done || !log.done) GTEST_SKIP() << "no bind mounts here (root and a mount namespace of its own needed)";

    EXPECT_FAILURE(writeResultRecord("Q", "7", recordFor("左"_sj, 1)), FailureCode::ACCESS_DENIED);
    EXPECT_FAILURE(readResultRecord("Q", "7"), FailureCode::ACCESS_DENIED);
    test.pc = 7;
    EXPECT_FAILURE(appendResultLog("Q", test), FailureCode::ACCESS_DENIED);
    EXPECT_FAILURE(readResultLog("Q", "7"), FailureCode::ACCESS_DENIED);
    // A pass, one folder held open: whichever of the two comes second is refused.
    {
        const DriveFolder folder(resultFolderPath("Q"));
        EXPECT_TRUE(readResultRecord(folder, "8").has_value());
        EXPECT_FAILURE(readResultRecord(folder, "7"), FailureCode::ACCESS_DENIED);
    }
    {
        const DriveFolder folder(resultFolderPath("Q"));  // the class server's reads of existing files
        EXPECT_TRUE(folder.openExistingFile("7.dat", O_RDONLY));
        EXPECT_FAILURE(folder.openExistingFile("8.dat", O_RDONLY), FailureCode::ACCESS_DENIED);
    }
    EXPECT_EQ(TempFolder::read(room.mjtn / "8.dat"), record8);
    EXPECT_EQ(TempFolder::read(room.mjtn / "log" / "8.csv"), log8);
    // Each PC's own file is still its own: 8 saves and is read as ever.
    writeResultRecord("Q", "8", recordFor("右"_sj, 2));
    const std::optional<ResultRecord> read8 = readResultRecord("Q", "8");
    ASSERT_TRUE(read8.has_value());
    EXPECT_EQ(read8->bytes(), recordFor("右"_sj, 2).bytes());
}

TEST(ForeignFiles, AClassFolderThatIsALinkIsNotFollowed) {
    {
        Room room;  // mjtn leads to a folder off the share
        fs::remove_all(room.mjtn);
        fs::create_directory_symlink(room.outside, room.mjtn);
        EXPECT_FAILURE(writeResultRecord("Q", "7", recordFor("左"_sj, 1)), FailureCode::ACCESS_DENIED);
        EXPECT_FAILURE(readResultRecord("Q", "7"), FailureCode::ACCESS_DENIED);
        EXPECT_FALSE(fs::exists(room.outside / "7.dat"));
    }
    {
        Room room;  // mjtn leads nowhere: the save's folder creation must not make it there
        fs::remove_all(room.mjtn);
        fs::create_directory_symlink(room.outside / "made", room.mjtn);
        EXPECT_FAILURE(writeResultRecord("Q", "7", recordFor("左"_sj, 1)), FailureCode::ACCESS_DENIED);
        EXPECT_FAILURE(createFolder(resultFolderPath("Q")), FailureCode::ALREADY_EXISTS);
        EXPECT_FALSE(fs::exists(room.outside / "made"));
    }
}

TEST(ForeignFiles, AFileNamedLikeTheClassFolderIsNotFound) {
    Room room;
    fs::remove_all(room.mjtn);
    room.folder.write("drives/q/mjtn", "not a folder");
    // The save's folder creation meets something of that name (64, passed over), the open then
    // finds no folder: 63. The teacher's recovery (make the folder, read again) meets the same.
    EXPECT_FAILURE(writeResultRecord("Q", "7", recordFor("左"_sj, 1)), FailureCode::NOT_FOUND);
    EXPECT_FAILURE(readResultRecord("Q", "7"), FailureCode::NOT_FOUND);
    EXPECT_FAILURE(createFolder(resultFolderPath("Q")), FailureCode::ALREADY_EXISTS);
    EXPECT_EQ(TempFolder::read(room.mjtn), "not a folder");
}

TEST(ForeignFiles, TheDrivesOwnFolderMayBeALinkToTheMountedShare) {
    TempFolder folder;
    fs::create_directories(folder.path() / "share");
    fs::create_directory_symlink(folder.path() / "share", folder.path() / "drives" / "q");
    writeResultRecord("Q", "7", recordFor("左"_sj, 1));
    EXPECT_EQ(TempFolder::read(folder.path() / "share" / "mjtn" / "7.dat"), recordFor("左"_sj, 1).bytes());
    ASSERT_TRUE(readResultRecord("Q", "7").has_value());
}

TEST(ForeignFiles, ASaveStillWritesInPlace) {
    Room room;
    room.folder.write("drives/q/mjtn/7.dat", "1234567890");
    struct stat first {}, second {};
    ASSERT_EQ(::stat((room.mjtn / "7.dat").c_str(), &first), 0);
    writeResultRecord("Q", "7", recordFor("左"_sj, 1));
    ASSERT_EQ(::stat((room.mjtn / "7.dat").c_str(), &second), 0);
    EXPECT_EQ(first.st_ino, second.st_ino);  // the same file, not a new one renamed over it
    EXPECT_EQ(TempFolder::read(room.mjtn / "7.dat"), recordFor("左"_sj, 1).bytes() + "67890");
}

} // namespace
} // namespace mojitan
