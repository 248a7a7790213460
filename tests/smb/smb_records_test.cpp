// The record layer on a real SMB share, as two PCs see it: the pupil's saves through one
// mount, the teacher's reads through a second mount of the same share. Run by
// run_smb_tests.sh, which starts the share and passes, in the environment:
//   MOJITAN_SMB_PUPIL_ROOT, MOJITAN_SMB_TEACHER_ROOT  drive roots whose "q" is the share
//   MOJITAN_SMB_SERVER_FOLDER                        the folder the server shares
//   MOJITAN_SMB_DETACH_TEACHER                       a command that unmounts the teacher's mount
// The tests run in this order in one process (the last one takes the teacher's mount away).

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "shared/files/cp932.h"
#include "shared/files/file_table.h"
#include "shared/files/paths.h"
#include "shared/records/result_log.h"
#include "shared/records/result_record.h"
#include "tests/smb/smb_share.h"
#include "tests/support/failure_matchers.h"

namespace mojitan {
namespace {

namespace fs = std::filesystem;

using testing::SmbShare;

ResultRecord recordFor(std::string_view kanji, int mistakenStroke) {
    ResultRecord record;
    record.setMistaken(mistakenStroke);
    record.setKanji(kanji);
    return record;
}

class SmbRecords : public ::testing::Test {
protected:
    void TearDown() override { closeAllFiles(); }
    SmbShare share;
};

TEST_F(SmbRecords, TheTeacherCreatesTheFolderAndEmptyFiles) {
    fs::remove_all(share.server);
    share.asTeacher();
    EXPECT_FAILURE(readResultRecord("Q", "1"), FailureCode::NOT_FOUND);
    createFolder(resultFolderPath("Q"));
    EXPECT_FAILURE(createFolder(resultFolderPath("Q")), FailureCode::ALREADY_EXISTS);
    for (int pc = 1; pc <= 40; ++pc) EXPECT_FALSE(readResultRecord("Q", std::to_string(pc)).has_value()) << pc;
    for (int pc = 1; pc <= 40; ++pc) EXPECT_EQ(share.onServer(std::to_string(pc) + ".dat"), "") << pc;
}

TEST_F(SmbRecords, ShortFilesHoldNoResultAndAreLeftAsTheyWere) {
    share.asTeacher();
    for (int size = 0; size < 5; ++size) {
        share.putOnServer("2.dat", std::string(static_cast<size_t>(size), '\x80'));
        EXPECT_FALSE(readResultRecord("Q", "2").has_value()) << size;
        EXPECT_EQ(share.onServer("2.dat"), std::string(static_cast<size_t>(size), '\x80'));
    }
}

TEST_F(SmbRecords, ASaveThroughOneMountIsReadThroughTheOther) {
    share.asPupil();
    writeResultRecord("Q", "3", recordFor("右"_sj, 1));
    writeResultRecord("Q", "3", recordFor("左"_sj, 24));  // the folder exists: 64 is passed over
    share.asTeacher();
    auto record = readResultRecord("Q", "3");
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->bytes(), recordFor("左"_sj, 24).bytes());
    EXPECT_EQ(share.onServer("3.dat"), recordFor("左"_sj, 24).bytes());

    share.putOnServer("4.dat", "12345678");  // longer than a record: the rest stays
    share.asPupil();
    writeResultRecord("Q", "4", recordFor("右"_sj, 2));
    EXPECT_EQ(share.onServer("4.dat"), recordFor("右"_sj, 2).bytes() + "678");
}

TEST_F(SmbRecords, TheWriterMakesTheFolderWhenItIsMissing) {
    fs::remove_all(share.server);
    share.asPupil();
    writeResultRecord("Q", "5", recordFor("右"_sj, 5));
    EXPECT_EQ(share.onServer("5.dat"), recordFor("右"_sj, 5).bytes());
}

// The reader's check rests on this: a second read of an open file goes to the server and
// sees what changed there, rather than a copy the client kept.
TEST_F(SmbRecords, ASecondReadOfAnOpenFileGoesToTheServer) {
    share.asTeacher();
    share.putOnServer("6.dat", "AAAAA");
    openRecordFile(RESULT_FILE_NUMBER, resultFilePath("Q", "6"), RESULT_RECORD_LENGTH);
    EXPECT_EQ(readRecord(RESULT_FILE_NUMBER, 1), "AAAAA");
    share.putOnServer("6.dat", "BBBBB");
    EXPECT_EQ(readRecord(RESULT_FILE_NUMBER, 1), "BBBBB");
    closeAllFiles();
}

// A save never fails because the teacher has the file open (a rename over it would).
TEST_F(SmbRecords, ASaveSucceedsWhileTheTeacherHasTheFileOpen) {
    share.asTeacher();
    (void)readResultRecord("Q", "7");
    const fs::path teachersView = share.teacherRoot / "q" / "mjtn" / "7.dat";
    int held = ::open(teachersView.c_str(), O_RDWR);
    ASSERT_GE(held, 0);
    share.asPupil();
    for (int stroke = 1; stroke <= 24; ++stroke) EXPECT_NO_THROW(writeResultRecord("Q", "7", recordFor("右"_sj, stroke)));
    char bytes[5] = {};
    EXPECT_EQ(::pread(held, bytes, 5, 0), 5);
    EXPECT_EQ(std::string(bytes, 5), recordFor("右"_sj, 24).bytes());
    ::close(held);
}

TEST_F(SmbRecords, APcFileThatIsAFolderIsRefused) {
    fs::create_directories(share.server / "8.dat");
    share.asPupil();
    EXPECT_FAILURE(writeResultRecord("Q", "8", recordFor("右"_sj, 1)), FailureCode::ACCESS_DENIED);
    share.asTeacher();
    EXPECT_FAILURE(readResultRecord("Q", "8"), FailureCode::ACCESS_DENIED);
    EXPECT_TRUE(fs::is_directory(share.server / "8.dat"));
    fs::remove(share.server / "8.dat");
}

// On the share the server decides what a client sees: a link in mjtn that leads out of the
// share is hidden (and no file may be created over it), a FIFO looks like an empty file whose
// reads and writes fail. Either way nothing outside the share is touched and nothing waits.
TEST_F(SmbRecords, LinksAndFifosOnTheServerNeitherLeadOutNorHang) {
    const fs::path outside = share.server.parent_path().parent_path() / "outside.txt";
    std::ofstream(outside) << "outside";
    fs::create_symlink(outside, share.server / "11.dat");
    ASSERT_EQ(::mkfifo((share.server / "12.dat").c_str(), 0666), 0);
    share.asPupil();
    EXPECT_FAILURE(writeResultRecord("Q", "11", recordFor("右"_sj, 1)), FailureCode::ACCESS_DENIED);
    EXPECT_FAILURE(writeResultRecord("Q", "12", recordFor("右"_sj, 1)), FailureCode::DRIVE_NOT_READY);
    share.asTeacher();
    EXPECT_FAILURE(readResultRecord("Q", "11"), FailureCode::ACCESS_DENIED);
    EXPECT_FAILURE(readResultRecord("Q", "12"), FailureCode::DRIVE_NOT_READY);
    std::ifstream in(outside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "outside");
    fs::remove(share.server / "11.dat");
    fs::remove(share.server / "12.dat");
    fs::remove(outside);
}

// The share set up as docs/CLASS_SHARE.md says (follow symlinks = no, wide links = no): a
// link planted on the server where PC 7's record or log belongs is refused with 75, whether
// it leads out of the share, to another PC's file or to nowhere: nothing is written or made
// outside, PC 8's files keep their bytes. For the Linux build, and for the Windows build
// under wine with its drive Q mapped onto the pupils' mount (run_smb_tests.sh hands the
// command in MOJITAN_SMB_WINDOWS_PROBE when the Windows build is there).
TEST_F(SmbRecords, LinksPlantedOnTheServerAreRefusedByBothBuilds) {
    const fs::path outside = share.server.parent_path().parent_path() / "outside";
    fs::create_directories(outside);
    fs::create_directories(share.server / "log");
    const std::string secret = "a file the programs must never touch";
    const std::string record8 = recordFor("右"_sj, 5).bytes(), log8 = "a line of PC 8\r\n";
    const char* windows = std::getenv("MOJITAN_SMB_WINDOWS_PROBE");
    struct Case {
        const char* what;
        const char* name;    // under mjtn
        fs::path target;     // the link's target, as the server reads it
    };
    const Case cases[] = {
        {"the record, to a file outside the share", "7.dat", outside / "secret.dat"},
        {"the record, to another PC's record", "7.dat", "8.dat"},
        {"the record, to nowhere outside the share", "7.dat", outside / "made.dat"},
        {"the log, to a file outside the share", "log/7.csv", outside / "secret.dat"},
        {"the log, to another PC's log", "log/7.csv", "8.csv"},
        {"the log, to nowhere outside the share", "log/7.csv", outside / "made.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        share.putOnServer("8.dat", record8);
        share.putOnServer("log/8.csv", log8);
        std::ofstream(outside / "secret.dat", std::ios::binary | std::ios::trunc) << secret;
        fs::remove(share.server / c.name);
        fs::create_symlink(c.target, share.server / c.name);
        const bool isLog = std::string(c.name).rfind("log/", 0) == 0;
        LoggedTest test = LoggedTest::now();
        test.pc = 7;
        test.kanji = "右"_sj;
        test.strokeCount = 5;

        share.asPupil();
        if (isLog) {
            EXPECT_FAILURE(appendResultLog("Q", test), FailureCode::ACCESS_DENIED);
        } else {
            EXPECT_FAILURE(writeResultRecord("Q", "7", recordFor("左"_sj, 1)), FailureCode::ACCESS_DENIED);
        }
        share.asTeacher();
        if (isLog) {
            // The report reads nothing through it: the server hides the link, as if no log were there.
            try {
                EXPECT_FALSE(readResultLog("Q", "7").has_value());
            } catch (const Failure& failure) {
                EXPECT_EQ(failure.code(), FailureCode::ACCESS_DENIED) << failure.what();
            }
        } else {
            EXPECT_FAILURE(readResultRecord("Q", "7"), FailureCode::ACCESS_DENIED);
        }
        if (windows != nullptr) {
            const std::string command = std::string(windows) + (isLog ? " log 7" : " save 7") + " >/dev/null 2>&1";
            const int status = std::system(command.c_str());
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 75) << "the Windows build: " << status;
            if (!isLog) {
                const int read = std::system((std::string(windows) + " read 7 >/dev/null 2>&1").c_str());
                EXPECT_TRUE(WIFEXITED(read) && WEXITSTATUS(read) == 75) << "the Windows build's read: " << read;
            }
        }
        EXPECT_EQ(share.onServer("8.dat"), record8);
        EXPECT_EQ(share.onServer("log/8.csv"), log8);
        std::ifstream in(outside / "secret.dat", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), secret);
        EXPECT_FALSE(fs::exists(outside / "made.dat"));
        EXPECT_TRUE(fs::is_symlink(share.server / c.name)) << "the link was replaced";
        fs::remove(share.server / c.name);
    }
    if (windows == nullptr) std::printf("the Windows build's cases skipped: no MOJITAN_SMB_WINDOWS_PROBE\n");
    fs::remove(share.server / "8.dat");
    fs::remove(share.server / "log" / "8.csv");
    fs::remove_all(outside);
}

// A second name on the server of a file outside the share is refused through the share as on
// a local disk: the outside file keeps its bytes. This needs a client that passes the
// server's link count on (the kernel's cifs does); one that reports every file with one link
// (the FUSE client of the rig) cannot tell a hard link from a file, and the case is skipped
// with that said.
TEST_F(SmbRecords, HardLinksOnTheServerAreRefused) {
    const fs::path outside = share.server.parent_path().parent_path() / "precious.txt";
    std::ofstream(outside) << "precious";
    fs::create_directories(share.server / "log");
    fs::create_hard_link(outside, share.server / "13.dat");
    fs::create_hard_link(outside, share.server / "log" / "13.csv");
    const fs::path seen = share.pupilRoot / "q" / "mjtn" / "13.dat";
    if (fs::hard_link_count(seen) == 1) {
        fs::remove(share.server / "13.dat");
        fs::remove(share.server / "log" / "13.csv");
        fs::remove(outside);
        GTEST_SKIP() << "this SMB client reports one link for a file with two on the server";
    }
    share.asPupil();
    EXPECT_FAILURE(writeResultRecord("Q", "13", recordFor("右"_sj, 1)), FailureCode::ACCESS_DENIED);
    LoggedTest test = LoggedTest::now();
    test.pc = 13;
    test.kanji = "右"_sj;
    test.strokeCount = 5;
    EXPECT_FAILURE(appendResultLog("Q", test), FailureCode::ACCESS_DENIED);
    share.asTeacher();
    EXPECT_FAILURE(readResultRecord("Q", "13"), FailureCode::ACCESS_DENIED);
    EXPECT_FAILURE(readResultLog("Q", "13"), FailureCode::ACCESS_DENIED);
    std::ifstream in(outside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious");
    fs::remove(share.server / "13.dat");
    fs::remove(share.server / "log" / "13.csv");
    fs::remove(outside);
}

TEST_F(SmbRecords, TheShareGoneWhileRunningIsADriveNotReady) {
    share.asTeacher();
    ASSERT_NO_THROW((void)readResultRecord("Q", "9"));
    ASSERT_EQ(std::system(testing::smbEnvironment("MOJITAN_SMB_DETACH_TEACHER").c_str()), 0);
    EXPECT_FAILURE(readResultRecord("Q", "9"), FailureCode::DRIVE_NOT_READY);
    share.asPupil();
    EXPECT_NO_THROW(writeResultRecord("Q", "9", recordFor("右"_sj, 9)));  // the other PC goes on
}

// The last case: the server stops. A save and a read through the mount that is left both
// give 72, as the share being gone, and promptly.
TEST_F(SmbRecords, AStoppedServerIsADriveNotReady) {
    share.asPupil();
    ASSERT_NO_THROW(writeResultRecord("Q", "10", recordFor("右"_sj, 10)));
    ASSERT_EQ(std::system(testing::smbEnvironment("MOJITAN_SMB_STOP_SERVER").c_str()), 0);
    EXPECT_FAILURE(writeResultRecord("Q", "10", recordFor("右"_sj, 11)), FailureCode::DRIVE_NOT_READY);
    EXPECT_FAILURE(readResultRecord("Q", "10"), FailureCode::DRIVE_NOT_READY);
    EXPECT_FAILURE(readResultRecord("Q", "13"), FailureCode::DRIVE_NOT_READY);  // a file never made
    EXPECT_FALSE(fs::exists(share.server / "13.dat"));
}

} // namespace
} // namespace mojitan
