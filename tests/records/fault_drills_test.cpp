// Fault drills at the record layer: what a pupil's save and a teacher's read meet when the
// class folder is missing, read-only, removed while running, a PC file is a folder, or the
// rights are revoked. Each gives its failure code (or the teacher's recovery), and no save
// leaves anything half-written behind: the file holds the previous record or nothing, and
// no other file appears.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "shared/files/cp932.h"
#include "shared/files/file_table.h"
#include "shared/records/result_record.h"
#include "tests/support/failure_matchers.h"
#include "tests/support/temp_folder.h"

namespace mojitan {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

constexpr int NOBODY = 65534;

ResultRecord recordFor(std::string_view kanji, int mistakenStroke) {
    ResultRecord record;
    record.setMistaken(mistakenStroke);
    record.setKanji(kanji);
    return record;
}

// The failure code of an operation (0 when it succeeds), run as an ordinary account: root
// ignores access rights, so as root it runs in a child process that has become "nobody".
int codeAsAccount(const std::function<void()>& operation) {
    auto codeOf = [&] {
        try {
            operation();
            return 0;
        } catch (const Failure& failure) {
            return failure.number();
        }
    };
    if (::geteuid() != 0) return codeOf();
    pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0) ::_exit(255);
        ::_exit(codeOf());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// The class folder with PC 1's record saved, open to every account.
struct ClassFolder {
    TempFolder folder;
    fs::path drive = folder.addDrive('Q');
    fs::path mjtn = drive / "mjtn";
    std::string saved = recordFor("右"_sj, 3).bytes();

    ClassFolder() {
        writeResultRecord("Q", "1", recordFor("右"_sj, 3));
        fs::permissions(folder.path(), fs::perms::all);
        fs::permissions(folder.path() / "drives", fs::perms::all);
        fs::permissions(drive, fs::perms::all);
        fs::permissions(mjtn, fs::perms::all);
        fs::permissions(mjtn / "1.dat", fs::perms::all);
    }
    std::string pc1() const { return TempFolder::read(mjtn / "1.dat"); }
};

TEST(FaultDrills, DriveFolderMissingOrRemovedWhileRunning) {
    ClassFolder room;
    EXPECT_FAILURE(writeResultRecord("P", "1", ResultRecord{}), FailureCode::DRIVE_NOT_READY);
    EXPECT_FAILURE(readResultRecord("P", "1"), FailureCode::DRIVE_NOT_READY);

    fs::remove_all(room.drive);  // the share goes away between two saves
    EXPECT_FAILURE(writeResultRecord("Q", "1", recordFor("左"_sj, 1)), FailureCode::DRIVE_NOT_READY);
    EXPECT_FAILURE(readResultRecord("Q", "1"), FailureCode::DRIVE_NOT_READY);
    EXPECT_FALSE(fs::exists(room.drive));  // nothing was made in its place
}

TEST(FaultDrills, ClassFolderRemovedWhileRunning) {
    ClassFolder room;
    fs::remove_all(room.mjtn);
    // The teacher meets 63, creates the folder and reads again: an empty file, no result.
    EXPECT_FAILURE(readResultRecord("Q", "1"), FailureCode::NOT_FOUND);
    EXPECT_FALSE(fs::exists(room.mjtn));
    createFolder(resultFolderPath("Q"));
    EXPECT_FALSE(readResultRecord("Q", "1").has_value());
    EXPECT_EQ(room.pc1(), "");
    // The pupil's next save simply goes on (the folder is made again when missing).
    fs::remove_all(room.mjtn);
    writeResultRecord("Q", "1", recordFor("左"_sj, 1));
    EXPECT_EQ(room.pc1(), recordFor("左"_sj, 1).bytes());
    EXPECT_EQ(namesIn(room.mjtn), std::set<std::string>{"1.dat"});
}

TEST(FaultDrills, PcFileReplacedByAFolder) {
    ClassFolder room;
    fs::remove(room.mjtn / "1.dat");
    fs::create_directory(room.mjtn / "1.dat");
    EXPECT_FAILURE(writeResultRecord("Q", "1", recordFor("左"_sj, 1)), FailureCode::ACCESS_DENIED);
    EXPECT_FAILURE(readResultRecord("Q", "1"), FailureCode::ACCESS_DENIED);
    EXPECT_TRUE(fs::is_directory(room.mjtn / "1.dat"));
    EXPECT_TRUE(fs::is_empty(room.mjtn / "1.dat"));
    EXPECT_NO_THROW(openRecordFile(RESULT_FILE_NUMBER, "Q:\\mjtn\\2.dat", 5));  // nothing left open
}

TEST(FaultDrills, ReadOnlyAndRevokedRights) {
    ClassFolder room;
    auto save = [](const char* pc) { return [pc] { writeResultRecord("Q", pc, recordFor("左"_sj, 1)); }; };
    auto read = [](const char* pc) { return [pc] { (void)readResultRecord("Q", pc); }; };

    // Open to all: the ordinary account saves and reads.
    EXPECT_EQ(codeAsAccount(save("2")), 0);
    EXPECT_EQ(codeAsAccount(read("3")), 0);  // and creates a missing file
    EXPECT_EQ(namesIn(room.mjtn), (std::set<std::string>{"1.dat", "2.dat", "3.dat"}));

    // The PC's file made read-only: the save fails with 75, and so does the teacher's read,
    // which opens the file for writing too. The record stays whole.
    fs::permissions(room.mjtn / "1.dat", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(codeAsAccount(save("1")), 75);
    EXPECT_EQ(codeAsAccount(read("1")), 75);
    EXPECT_EQ(room.pc1(), room.saved);

    // The folder made read-only (rights revoked): saving into a new file and the teacher's
    // creating a missing one fail with 75; an existing writable file can still be saved.
    fs::permissions(room.mjtn / "1.dat", fs::perms::all);
    fs::permissions(room.mjtn, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
    EXPECT_EQ(codeAsAccount(save("4")), 75);
    EXPECT_EQ(codeAsAccount(read("5")), 75);
    EXPECT_EQ(codeAsAccount(save("1")), 0);
    EXPECT_EQ(room.pc1(), recordFor("左"_sj, 1).bytes());

    // No rights on the drive at all: the class folder cannot even be looked at.
    fs::permissions(room.drive, fs::perms::owner_all);
    EXPECT_EQ(codeAsAccount(save("1")), 75);
    EXPECT_EQ(codeAsAccount(read("1")), 75);

    fs::permissions(room.drive, fs::perms::all);
    EXPECT_EQ(namesIn(room.mjtn), (std::set<std::string>{"1.dat", "2.dat", "3.dat"}));  // nothing half-made
    EXPECT_EQ(room.pc1(), recordFor("左"_sj, 1).bytes());
}

} // namespace
} // namespace mojitan
