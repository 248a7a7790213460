/*
 * Checks numbered text and record files, folder creation and the mapping of system errors onto
 * failure codes, using real files on disk. Each test that touches the disk builds its own
 * TempFolder first. Relative names then resolve inside it, and a drive letter exists only after
 * addDrive, which returns the folder behind that letter. Open files are shared state reached by
 * number alone, so a number has to be closed before it can be opened again. Contents are compared
 * by reading the files directly, apart from the calls being tested.
 */
#include "shared/files/file_table.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "tests/support/failure_matchers.h"
#include "tests/support/temp_folder.h"

namespace mojitan {
namespace {

using testing::TempFolder;

TEST(FileNumbers, OnlyOneToTwoHundredFiftyFiveAndEachOnlyOnce) {
    TempFolder folder;
    folder.write("a.txt", "x\r\n");
    EXPECT_FAILURE(openTextFile(0, "a.txt"), FailureCode::BAD_FILE_NUMBER);
    EXPECT_FAILURE(openTextFile(256, "a.txt"), FailureCode::BAD_FILE_NUMBER);
    // 255 is the highest number accepted; 0 and 256 above lie just outside the range. Text and
    // record files draw on one set of numbers, so both kinds of open fail on it afterwards.
    openTextFile(255, "a.txt");
    EXPECT_FAILURE(openTextFile(255, "a.txt"), FailureCode::FILE_ALREADY_OPEN);
    EXPECT_FAILURE(openRecordFile(255, "b.dat", 5), FailureCode::FILE_ALREADY_OPEN);
    EXPECT_FAILURE(openTextFileFor(3), FailureCode::FILE_NOT_OPEN);
    EXPECT_FAILURE(readRecord(3, 1), FailureCode::FILE_NOT_OPEN);
    EXPECT_FAILURE(readRecord(255, 1), FailureCode::READ_PAST_END);  // a text file has no records
    closeAllFiles();
    EXPECT_NO_THROW(openTextFile(255, "a.txt"));

    // One file closed alone: its number is free again, the others stay open.
    openRecordFile(2, "b.dat", 5);
    closeFile(255);
    EXPECT_NO_THROW(openTextFile(255, "a.txt"));
    EXPECT_NO_THROW(writeRecord(2, 1, "12345"));
    EXPECT_NO_THROW(closeFile(2));
    EXPECT_NO_THROW(closeFile(2));  // not open: nothing to do
    EXPECT_FAILURE(closeFile(0), FailureCode::BAD_FILE_NUMBER);
    EXPECT_EQ(TempFolder::read(folder.path() / "b.dat"), "12345");
}

TEST(FailureStep, IsTheLineOfTheCallingStatement) {
    TempFolder folder;
    // The offset counts down to the openTextFile call, so that call must stay exactly two lines
    // below this one: an extra line between them, even a comment, breaks the test.
    int line = __LINE__ + 2;
    try {
        openTextFile(1, "missing.txt");
        FAIL();
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.stepLine(), line);
        EXPECT_EQ(failure.code(), FailureCode::NOT_FOUND);
    }
}

TEST(TextFiles, MissingFilesAndFoldersAreSixtyThree) {
    TempFolder folder;
    folder.write("漢字データ/表.txt", "1,2,*\r\nz\r\n");
    // In CP932 the second byte of 表 is 0x5C, the same as the backslash between folder and file. A
    // bytewise split at backslashes would cut this name in the wrong place. 十 below ends in the
    // same byte.
    EXPECT_NO_THROW(openTextFile(1, "漢字データ\\表.txt"_sj));
    TextFile& file = openTextFileFor(1);
    std::string held;
    // Reads on until has reports no further position, which shows that both line ends are kept as
    // CR LF.
    for (size_t i = 0; file.has(i); ++i) held += file.at(i);
    EXPECT_EQ(held, "1,2,*\r\nz\r\n");
    EXPECT_FAILURE(openTextFile(2, "漢字データ\\十.txt"_sj), FailureCode::NOT_FOUND);
    EXPECT_FAILURE(openTextFile(2, "ない\\右.txt"_sj), FailureCode::NOT_FOUND);
    EXPECT_FAILURE(openTextFile(2, "Z:\\右.txt"_sj), FailureCode::DRIVE_NOT_READY);
}

TEST(RecordFiles, AreCreatedEmptyAndNeverTruncated) {
    TempFolder folder;
    auto drive = folder.addDrive('Q');
    std::filesystem::create_directory(drive / "mjtn");

    openRecordFile(2, "Q:\\mjtn\\7.dat", 5);
    EXPECT_TRUE(std::filesystem::exists(drive / "mjtn" / "7.dat"));
    EXPECT_EQ(std::filesystem::file_size(drive / "mjtn" / "7.dat"), 0u);
    EXPECT_FAILURE(readRecord(2, 1), FailureCode::READ_PAST_END);
    closeAllFiles();

    // A longer file written by something else: only the first five bytes change.
    folder.write("drives/q/mjtn/8.dat", "ABCDEFGH");
    openRecordFile(2, "Q:\\mjtn\\8.dat", 5);
    EXPECT_EQ(readRecord(2, 1), "ABCDE");
    // The length is given because the third byte is zero: without it the string would stop after
    // two bytes.
    writeRecord(2, 1, std::string("\x80\x40\x00\x89\x45", 5));
    EXPECT_EQ(readRecord(2, 1), std::string("\x80\x40\x00\x89\x45", 5));
    closeAllFiles();
    // Five new bytes and the three old ones make 8. The literal is split because F is a hex digit
    // and would otherwise be read as part of the \x45 escape.
    EXPECT_EQ(TempFolder::read(drive / "mjtn" / "8.dat"), std::string("\x80\x40\x00\x89\x45" "FGH", 8));
}

TEST(RecordFiles, ShortFilesHoldNoRecord) {
    TempFolder folder;
    for (int size = 0; size <= 5; ++size) {
        SCOPED_TRACE(size);
        folder.write("r.dat", std::string(static_cast<size_t>(size), 'x'));
        openRecordFile(2, "r.dat", 5);
        if (size < 5) EXPECT_FAILURE(readRecord(2, 1), FailureCode::READ_PAST_END);
        else EXPECT_EQ(readRecord(2, 1), "xxxxx");
        // Record 2 would begin at byte offset 5, where even the longest of these files has already
        // ended.
        EXPECT_FAILURE(readRecord(2, 2), FailureCode::READ_PAST_END);
        closeAllFiles();
    }
}

TEST(RecordFiles, RecordsArePaddedWithBlanksAndNeverLongerThanTheRecord) {
    TempFolder folder;
    openRecordFile(2, "r.dat", 5);
    // Record 1 is skipped on purpose: record 2 starts at offset (2 - 1) * 5 = 5, the gap before it
    // reads as zero bytes, and "ab" gets three blanks.
    writeRecord(2, 2, "ab");
    // Number 2 is still open here, so a written record has to reach the file without waiting for a
    // close.
    EXPECT_EQ(TempFolder::read(folder.path() / "r.dat"), std::string(5, '\0') + "ab   ");
    EXPECT_FAILURE(writeRecord(2, 1, "abcdef"), FailureCode::FIELDS_TOO_LONG);
    EXPECT_FAILURE(writeRecord(2, 0, "abc"), FailureCode::ARGUMENT_OUT_OF_RANGE);
    // Still two records of 5 bytes, so neither refused write made the file longer.
    EXPECT_EQ(std::filesystem::file_size(folder.path() / "r.dat"), 10u);
}

TEST(RecordFiles, OpeningFailsForMissingFoldersAndDrives) {
    TempFolder folder;
    folder.addDrive('Q');
    EXPECT_FAILURE(openRecordFile(2, "Q:\\mjtn\\7.dat", 5), FailureCode::NOT_FOUND);
    EXPECT_FAILURE(openRecordFile(2, "P:\\mjtn\\7.dat", 5), FailureCode::DRIVE_NOT_READY);
    // Opening creates a missing file but not the folder above it.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "drives" / "q" / "mjtn"));
}

TEST(Folders, CreateOnceInAnExistingParent) {
    TempFolder folder;
    auto drive = folder.addDrive('Z');
    createFolder("Z:\\mjtn");
    EXPECT_TRUE(std::filesystem::is_directory(drive / "mjtn"));
    EXPECT_FAILURE(createFolder("Z:\\mjtn"), FailureCode::ALREADY_EXISTS);
    EXPECT_FAILURE(createFolder("Z:\\a\\b"), FailureCode::NOT_FOUND);
    EXPECT_FAILURE(createFolder("Y:\\mjtn"), FailureCode::DRIVE_NOT_READY);
}

// The code a createFolder call fails with, run as an ordinary user: root ignores access
// rights, so as root the call runs in a child process that has become "nobody".
int createFolderCodeAsUser(const std::string& path) {
    // 0 stands for success, here and in the child's exit status.
    if (::geteuid() != 0) {
        try {
            createFolder(path);
            return 0;
        } catch (const Failure& failure) {
            return failure.number();
        }
    }
    pid_t child = ::fork();
    if (child == 0) {
        // The group goes first, since after setuid the process no longer has the right to change
        // it. The child leaves through _exit so that it neither runs the test program's exit
        // handlers nor flushes output buffers copied from the parent. An exit status carries only
        // 0 to 255, and 255 reports that the change of user failed.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(255);
        try {
            createFolder(path);
            ::_exit(0);
        } catch (const Failure& failure) {
            ::_exit(failure.number());
        }
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Folders, WithoutAccessRightsFailWithSeventyFive) {
    TempFolder folder;
    auto drive = folder.addDrive('Z');
    namespace fs = std::filesystem;
    // Others may enter and list all three folders but not write. The upper two need this as well:
    // a closed folder on the way would also deny access, and the test would pass without reaching
    // the drive's own rights.
    fs::permissions(folder.path(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(folder.path() / "drives", fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(drive, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    EXPECT_EQ(createFolderCodeAsUser("Z:\\mjtn"), codeNumber(FailureCode::ACCESS_DENIED));
    EXPECT_FALSE(fs::exists(drive / "mjtn"));
}

// Passes error numbers straight to the mapping, as errors such as an unreachable host can't
// readily be produced in a temporary folder.
TEST(SystemErrors, MapOntoTheCodesTheProgramsTest) {
    struct Case {
        int error;
        FailureCode code;
    };
    const Case cases[] = {
        {ENOENT, FailureCode::NOT_FOUND},       {ENOTDIR, FailureCode::NOT_FOUND},
        {EEXIST, FailureCode::ALREADY_EXISTS},  {EACCES, FailureCode::ACCESS_DENIED},
        {EPERM, FailureCode::ACCESS_DENIED},    {EROFS, FailureCode::ACCESS_DENIED},
        {EMFILE, FailureCode::TOO_MANY_FILES},  {ENAMETOOLONG, FailureCode::BAD_FILE_NAME},
        {ELOOP, FailureCode::ACCESS_DENIED},    {EISDIR, FailureCode::ACCESS_DENIED},
        {ENOMEDIUM, FailureCode::DRIVE_NOT_READY}, {ESTALE, FailureCode::DRIVE_NOT_READY},
        // A share that went away, however its client words it.
        {EIO, FailureCode::DRIVE_NOT_READY},    {ECONNREFUSED, FailureCode::DRIVE_NOT_READY},
        {ETIMEDOUT, FailureCode::DRIVE_NOT_READY}, {EHOSTDOWN, FailureCode::DRIVE_NOT_READY},
        {EHOSTUNREACH, FailureCode::DRIVE_NOT_READY}, {ENETUNREACH, FailureCode::DRIVE_NOT_READY},
        {ENOTCONN, FailureCode::DRIVE_NOT_READY}, {ECONNRESET, FailureCode::DRIVE_NOT_READY},
        {ENOSPC, FailureCode::FILE_SYSTEM_ERROR}, {EDQUOT, FailureCode::FILE_SYSTEM_ERROR},
    };
    for (const Case& c : cases) EXPECT_EQ(failureForSystemError(c.error), c.code) << c.error;
}

} // namespace
} // namespace mojitan
