// The class share's guarantees on Windows, as far as wine can show them: a folder link
// below the drive is refused (75), so is a file with a second name (a hard link) and a name
// that is a device; a kanji list naming a device is refused before anything is opened (55);
// a drive that is not there is 72; native drive letters and "Q:\mjtn\7.dat" as it stands.

#include <gtest/gtest.h>
#include <windows.h>

#include <fcntl.h>

#include <filesystem>
#include <functional>
#include <string>

#include "shared/files/cp932.h"
#include "shared/files/failure.h"
#include "shared/files/file_table.h"
#include "shared/files/paths.h"
#include "shared/files/safe_open.h"
#include "shared/files/utf8_path.h"
#include "shared/files/wide_text_windows.h"
#include "shared/records/result_log.h"
#include "shared/records/result_record.h"
#include "tests/support/temp_folder.h"

namespace mojitan {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

int codeOf(const std::function<void()>& operation) {
    try {
        operation();
        return 0;
    } catch (const Failure& failure) {
        return failure.number();
    }
}

// wine makes no links of its own (CreateSymbolicLinkW answers yes and makes nothing), but a
// link made on the host shows as a reparse point: the test's command makes drive Q's mjtn a
// host link to a folder beside it and names the drive root (folder_link_fixture.sh).
TEST(WindowsShareOnTheHost, AFolderLinkBelowTheDriveIsRefusedAndNothingIsMadeWhereItLeads) {
    const std::wstring root = wideEnvironment(L"MOJITAN_TEST_LINKED_DRIVES");
    if (root.empty()) GTEST_SKIP() << "run by folder_link_fixture.sh, which makes the link";
    setDriveRoot(fs::path(root));
    EXPECT_EQ(codeOf([] { openFileOnDrive("Q:\\mjtn\\7.dat", O_RDWR); }), 75);
    EXPECT_EQ(codeOf([] { createFolderOnDrive("Q:\\mjtn\\log"); }), 75);
    EXPECT_FALSE(fs::exists(fs::path(root) / L".." / L"outside" / L"7.dat"));
    EXPECT_FALSE(fs::exists(fs::path(root) / L".." / L"outside" / L"log"));
}

// Drive R's PC 7 record and log are host links to PC 8's (folder_link_fixture.sh), which wine
// shows as PC 8's files under PC 7's names, as a share's server that follows links does: the
// same file as another PC's is refused (75) by the save, the log, a read and a pass; the
// fixture then checks that PC 8's files kept their bytes.
TEST(WindowsShareOnTheHost, ARecordOrLogThatIsTheSameFileAsAnotherPcsIsRefused) {
    const std::wstring root = wideEnvironment(L"MOJITAN_TEST_LINKED_DRIVES");
    if (root.empty()) GTEST_SKIP() << "run by folder_link_fixture.sh, which makes the links";
    setDriveRoot(fs::path(root));
    ResultRecord record;
    record.masks = {0x80, 0, 0};
    record.setKanji(toCp932("右"));
    EXPECT_EQ(codeOf([&] { writeResultRecord("R", "7", record); }), 75);
    EXPECT_EQ(codeOf([] { (void)readResultRecord("R", "7"); }), 75);
    LoggedTest test = LoggedTest::now();
    test.pc = 7;
    test.kanji = toCp932("右");
    test.strokeCount = 5;
    EXPECT_EQ(codeOf([&] { appendResultLog("R", test); }), 75);
    const DriveFolder folder(resultFolderPath("R"));
    EXPECT_TRUE(readResultRecord(folder, "8").has_value());
    EXPECT_EQ(codeOf([&] { (void)readResultRecord(folder, "7"); }), 75);
}

// A UNC root as drive_root: drive Q is its folder q, as a mapped letter would be the share.
TEST(WindowsShareOnTheHost, AUncRootServesAsTheDrivesFolder) {
    const std::wstring root = wideEnvironment(L"MOJITAN_TEST_UNC_ROOT");
    if (root.empty()) GTEST_SKIP() << "run by folder_link_fixture.sh, which maps the share";
    setDriveRoot(fs::path(root));
    fs::create_directories(fs::path(root) / L"q");
    createFolderOnDrive("Q:\\mjtn");
    ResultRecord record;
    record.masks = {0x80, 0, 0};
    record.setKanji(toCp932("右"));
    RecordFile("Q:\\mjtn\\7.dat", 5).write(1, record.bytes());
    EXPECT_EQ(TempFolder::read(fs::path(root) / L"q" / L"mjtn" / L"7.dat"), std::string("\x80\x00\x00\x89\x45", 5));
}

TEST(WindowsShare, AFileWithASecondNameOutsideTheShareIsNeitherWrittenNorRead) {
    TempFolder folder;
    const fs::path drive = folder.addDrive('Q');
    fs::create_directories(drive / L"mjtn");
    folder.write("outside/precious.txt", "keep");
    ASSERT_TRUE(::CreateHardLinkW((drive / L"mjtn" / L"7.dat").c_str(), (folder.path() / L"outside" / L"precious.txt").c_str(),
                                  nullptr));
    EXPECT_EQ(codeOf([] { openFileOnDrive("Q:\\mjtn\\7.dat", O_RDWR); }), 75);
    EXPECT_EQ(codeOf([] { openExistingFileOnDrive("Q:\\mjtn\\7.dat", O_RDONLY); }), 75);
    EXPECT_EQ(TempFolder::read(folder.path() / L"outside" / L"precious.txt"), "keep");
}

TEST(WindowsShare, DeviceNamesAreRefused) {
    TempFolder folder;
    struct Case {
        const char* name;
        bool device;
    };
    const Case cases[] = {{"CON", true},  {"nul", true},      {"NUL.txt", true}, {"Aux", true},  {"prn.dat", true},
                          {"COM1", true}, {"lpt9.txt", true}, {"COM0", false},   {"CONS", false}, {"右", false}};
    for (const Case& c : cases) {
        const int code = codeOf([&] { checkNameStaysInFolder(toCp932(c.name)); });
        EXPECT_EQ(code, c.device ? 55 : 0) << c.name;
    }
    // A data file of the program's folder named as a device opens the device, which is
    // refused as not a file.
    EXPECT_EQ(codeOf([] { openFileToRead(L"NUL"); }), 75);
}

TEST(WindowsShare, NativeDriveLettersAreOpenedAsTheyStandAndAMissingDriveIs72) {
    TempFolder folder;
    setDriveRoot({});  // no root: the letters are the system's own
    EXPECT_EQ(utf8Of(nativePath("C:\\mjtn\\7.dat")), "C:\\mjtn\\7.dat");
    // K: is not mapped in a fresh wine prefix, nor on an ordinary PC.
    EXPECT_EQ(codeOf([] { openFileOnDrive("K:\\mjtn\\7.dat", O_RDWR); }), 72);
    EXPECT_EQ(codeOf([] { createFolderOnDrive("K:\\mjtn"); }), 72);
    setDriveRoot(folder.path() / L"drives");
}

// The check every program makes of a class drive names the drive whether the letters are the
// system's own (no folder to name) or folders under a root.
TEST(WindowsShare, TheDriveCheckSaysWhichDriveIsNotThere) {
    TempFolder folder;
    struct Case {
        bool root;
        char letter;
        const char* says;  // nullptr: there
    };
    const Case cases[] = {
        {false, 'K', "drive K: is not there or not ready"},
        {false, 'c', nullptr},
        {true, 'K', "drive K: has no folder "},
        {true, 'Q', nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.letter) + (c.root ? " under a root" : " of the system"));
        setDriveRoot(c.root ? folder.path() / L"drives" : fs::path());
        if (c.root) folder.addDrive('Q');
        try {
            checkDriveThere(c.letter);
            EXPECT_EQ(c.says, nullptr);
        } catch (const Failure& failure) {
            ASSERT_NE(c.says, nullptr) << failure.what();
            EXPECT_EQ(failure.number(), 72);
            const std::string message = failure.what();
            EXPECT_NE(message.find(c.says), std::string::npos) << message;
            if (c.root) {
                EXPECT_NE(message.find(utf8Of(folder.path() / L"drives" / L"k")), std::string::npos) << message;
            }
        }
    }
    setDriveRoot(folder.path() / L"drives");
}

TEST(WindowsShare, ARecordIsWrittenInPlaceAndReadBackThroughUtf16Names) {
    TempFolder folder;
    const fs::path drive = folder.addDrive('Q');
    fs::create_directories(drive / u8"教室" / L"mjtn");
    ResultRecord record;
    record.masks = {0x80, 0, 0};
    record.setKanji(toCp932("右"));
    const std::string bytes = record.bytes();
    {
        RecordFile file("Q:\\" + toCp932("教室") + "\\mjtn\\7.dat", 5);
        file.write(1, bytes);
    }
    EXPECT_EQ(TempFolder::read(drive / u8"教室" / L"mjtn" / L"7.dat"), std::string("\x80\x00\x00\x89\x45", 5));
}

} // namespace
} // namespace mojitan
