/*
 * Checks how cp932 file names become native paths and which names are refused. nativePath turns a
 * whole name, drive letter included, into a path, while checkNameStaysInFolder accepts or refuses
 * a single name that must not reach outside its folder.
 */
#include "shared/files/paths.h"

#include <gtest/gtest.h>

#include "shared/files/cp932.h"
#include "tests/support/failure_matchers.h"
#include "tests/support/temp_folder.h"

namespace mojitan {
namespace {

using testing::TempFolder;

TEST(NativePath, BackslashesSeparateOnlyAfterDecoding) {
    TempFolder folder;
    // 表 and 十 end in 0x5C: a byte-wise split would cut them in two.
    EXPECT_EQ(nativePath("漢字データ\\表.txt"_sj), std::filesystem::path("漢字データ/表.txt"));
    EXPECT_EQ(nativePath("十\\十.txt"_sj), std::filesystem::path("十/十.txt"));
    EXPECT_EQ(nativePath("種類.txt"_sj), std::filesystem::path("種類.txt"));
}

TEST(NativePath, DriveLettersAreFoldersUnderTheDriveRoot) {
    TempFolder folder;
    // Only Q is set up, so either case of that letter leads to its folder, while R fails as not
    // ready.
    auto drive = folder.addDrive('Q');
    EXPECT_EQ(nativePath("Q:\\mjtn\\7.dat"), drive / "mjtn" / "7.dat");
    EXPECT_EQ(nativePath("q:\\mjtn"), drive / "mjtn");
    EXPECT_FAILURE(nativePath("R:\\mjtn\\7.dat"), FailureCode::DRIVE_NOT_READY);
}

TEST(NativePath, UnusableNamesFailWithFiftyFive) {
    TempFolder folder;
    // The limit is 260 bytes: 261 fails and 260 still passes.
    EXPECT_FAILURE(nativePath(std::string(261, 'a')), FailureCode::BAD_FILE_NAME);
    EXPECT_NO_THROW(nativePath(std::string(260, 'a')));
    EXPECT_FAILURE(nativePath(std::string("\x85\x40.txt")), FailureCode::BAD_FILE_NAME);
    EXPECT_FAILURE(nativePath(""), FailureCode::BAD_FILE_NAME);
}

TEST(CheckNameStaysInFolder, RefusesNamesThatCouldLeaveTheirFolder) {
    // 表, 十, ソ, 能 and 予 have 0x5C as their second cp932 byte, so a byte-wise search for a backslash
    // would refuse them.
    const char* accepted[] = {"右", "表", "十", "ソ", "能", "予", "1年生", "2年生①", "a.b", "x..", "漢字 データ"};
    for (const char* name : accepted) EXPECT_NO_THROW(checkNameStaysInFolder(toCp932(name))) << name;

    const std::string refused[] = {"a\\b", "a/b", "..", "../x", "C:x", ":", "a\tb",
                                   std::string("a\x01", 2), std::string("\x7F"), std::string("\x85\x40")};
    for (const std::string& name : refused) EXPECT_FAILURE(checkNameStaysInFolder(name), FailureCode::BAD_FILE_NAME);
}

} // namespace
} // namespace mojitan
