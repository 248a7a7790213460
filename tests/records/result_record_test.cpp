/*
 * Checks the five-byte result record, three bytes of stroke masks followed by two bytes of kanji,
 * first in memory and then as a file on a drive. The in-memory tests turn a list of strokes into
 * flags, encode them and look at the bytes or decode them again. The file tests set up a temp
 * folder with drive Q before they save or read, then compare the bytes on disk with the encoding.
 * PC numbers and drive letters are checked before anything is created, and a save overwrites the
 * start of an existing file.
 */
#include "shared/records/result_record.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <iterator>
#include <string>

#include "tests/support/failure_matchers.h"
#include "tests/support/temp_folder.h"

namespace mojitan {
namespace {

using testing::TempFolder;

// The index is the stroke number itself, so a listed stroke must lie in 0 to 25; nothing here
// checks it.
std::array<int, 26> flagsOf(std::initializer_list<int> strokes) {
    std::array<int, 26> flags{};
    for (int s : strokes) flags[static_cast<size_t>(s)] = 1;
    return flags;
}

// Stroke s sits in byte (s - 1) / 8 under the bit 0x80 >> ((s - 1) % 8). Stroke 10 gives byte 1
// and 0x80 >> 1 = 0x40; stroke 24 gives byte 2 and 0x01.
TEST(ResultRecord, EncodesMasksFirstStrokeInTheHighBit) {
    struct Case {
        std::initializer_list<int> strokes;
        std::string masks;
    };
    // The length 3 is passed because a zero byte would otherwise end the string early.
    const Case cases[] = {
        {{}, std::string("\x00\x00\x00", 3)},
        {{1, 10}, std::string("\x80\x40\x00", 3)},
        {{8}, std::string("\x01\x00\x00", 3)},
        {{9, 16}, std::string("\x00\x81\x00", 3)},
        {{17}, std::string("\x00\x00\x80", 3)},
        {{24}, std::string("\x00\x00\x01", 3)},
        {{25}, std::string("\x00\x00\x00", 3)},  // a 25th stroke has no bit
        {{1, 2, 3, 4, 5, 6, 7, 8}, std::string("\xFF\x00\x00", 3)},
    };
    for (const Case& c : cases) {
        auto record = ResultRecord::encode(flagsOf(c.strokes), "右"_sj);
        EXPECT_EQ(record.bytes(), c.masks + "\x89\x45");
    }
}

TEST(ResultRecord, DecodesEveryStrokeItEncoded) {
    for (int s = 1; s <= 24; ++s) {
        auto decoded = ResultRecord::fromBytes(ResultRecord::encode(flagsOf({s}), "右"_sj).bytes());
        // Asks for all 24 strokes after setting one, so a bit that also shows up under a
        // neighbouring number fails too.
        for (int t = 1; t <= 24; ++t) EXPECT_EQ(decoded.mistaken(t), s == t) << s << " " << t;
    }
}

// Shorter text is filled up with spaces on the right, so "A" becomes 41 20; of longer text the
// last two bytes stay. isFor() still has to accept the full text the record was made from.
TEST(ResultRecord, KeepsTheLastTwoBytesOfTheKanjiText) {
    struct Case {
        std::string text, field;
    };
    const Case cases[] = {{"右"_sj, "\x89\x45"}, {"A", "A "}, {"漢字"_sj, "\x8E\x9A"}, {"ab右"_sj, "\x89\x45"}, {"", "  "}};
    for (const Case& c : cases) {
        auto record = ResultRecord::encode(flagsOf({}), c.text);
        EXPECT_EQ(record.bytes().substr(3), c.field);
        EXPECT_TRUE(record.isFor(c.text));
    }
    EXPECT_FALSE(ResultRecord::encode(flagsOf({}), "右"_sj).isFor("左"_sj));
}

TEST(ResultRecord, LivesInTheFileOfItsPcNumber) {
    EXPECT_EQ(resultFolderPath("Q"), "Q:\\mjtn");
    EXPECT_EQ(resultFilePath("Q", "7"), "Q:\\mjtn\\7.dat");
    EXPECT_EQ(resultFilePath("Z", "40"), "Z:\\mjtn\\40.dat");
    for (int pc = 1; pc <= 40; ++pc) EXPECT_NO_THROW(resultFilePath("A", std::to_string(pc))) << pc;
}

TEST(ResultFiles, RefuseAnythingButPcNumbersOneToFortyBeforeOpeningAFile) {
    TempFolder folder;
    auto drive = folder.addDrive('Q');
    // Each PC has one spelling, so "07" is refused although 7 is valid. The string with a NUL is
    // built with its length, since it would otherwise shrink to a valid "1".
    const std::string refused[] = {"", "0", "41", "99", "100", "07", "00", " 7", "7 ", "+7", "-1", "1.5", "1e1",
                                   "x", "..\\..\\x", "..", "7\\..\\8", std::string("1\0", 2), "７"_sj};
    for (const std::string& pc : refused) {
        SCOPED_TRACE("PC number \"" + pc + "\"");
        EXPECT_FAILURE(resultFilePath("Q", pc), FailureCode::BAD_FILE_NAME);
        EXPECT_FAILURE(writeResultRecord("Q", pc, ResultRecord{}), FailureCode::BAD_FILE_NAME);
        EXPECT_FAILURE(readResultRecord("Q", pc), FailureCode::BAD_FILE_NAME);
    }
    for (const char* letter : {"", "1", ".", "\\", ":"}) {
        SCOPED_TRACE(std::string("drive letter \"") + letter + "\"");
        EXPECT_FAILURE(resultFolderPath(letter), FailureCode::BAD_FILE_NAME);
        EXPECT_FAILURE(writeResultRecord(letter, "1", ResultRecord{}), FailureCode::BAD_FILE_NAME);
    }
    // Nothing was created anywhere: not even the folder the writer makes first.
    EXPECT_TRUE(std::filesystem::is_empty(drive));
    // A default-made directory_iterator is the end, so the distance is the number of entries.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);  // only drives/
}

TEST(ResultFiles, TheWriterCreatesTheFolderAndKeepsOnlyTheLatestResult) {
    TempFolder folder;
    auto drive = folder.addDrive('Q');
    writeResultRecord("Q", "10", ResultRecord::encode(flagsOf({1, 10}), "右"_sj));
    EXPECT_EQ(TempFolder::read(drive / "mjtn" / "10.dat"), std::string("\x80\x40\x00\x89\x45", 5));

    // The new masks replace the old ones and are not merged: strokes 1 and 10 are gone afterwards.
    writeResultRecord("Q", "10", ResultRecord::encode(flagsOf({}), "左"_sj));  // the folder exists now
    EXPECT_EQ(TempFolder::read(drive / "mjtn" / "10.dat"), std::string("\x00\x00\x00", 3) + "左"_sj);

    folder.write("drives/q/mjtn/11.dat", "12345678");
    writeResultRecord("Q", "11", ResultRecord::encode(flagsOf({2}), "右"_sj));
    // Five of the eight old bytes are overwritten and "678" stays, as the file is not shortened.
    // The literal is split because the hex escape would otherwise take in the digits after it.
    EXPECT_EQ(TempFolder::read(drive / "mjtn" / "11.dat"), std::string("\x40\x00\x00\x89\x45" "678", 8));

    EXPECT_FAILURE(writeResultRecord("R", "1", ResultRecord{}), FailureCode::DRIVE_NOT_READY);
    EXPECT_NO_THROW(openRecordFile(RESULT_FILE_NUMBER, "Q:\\mjtn\\1.dat", 5));  // nothing left open
}

TEST(ResultFiles, TheReaderCreatesMissingFilesAndIgnoresShortOnes) {
    TempFolder folder;
    auto drive = folder.addDrive('Q');
    // Made by hand because the reader creates a missing file but not a missing folder.
    std::filesystem::create_directory(drive / "mjtn");
    EXPECT_FALSE(readResultRecord("Q", "3").has_value());
    EXPECT_TRUE(std::filesystem::exists(drive / "mjtn" / "3.dat"));
    // Sizes 0 to 4 all fall short of the five bytes of a record.
    for (int size = 0; size < 5; ++size) {
        folder.write("drives/q/mjtn/4.dat", std::string(static_cast<size_t>(size), '\x80'));
        EXPECT_FALSE(readResultRecord("Q", "4").has_value()) << size;
    }
    // Saves over the four-byte file left by the loop, which grows to a full record.
    writeResultRecord("Q", "4", ResultRecord::encode(flagsOf({3, 24}), "右"_sj));
    auto record = readResultRecord("Q", "4");
    ASSERT_TRUE(record.has_value());
    EXPECT_TRUE(record->mistaken(3));
    EXPECT_TRUE(record->mistaken(24));
    EXPECT_FALSE(record->mistaken(4));
    EXPECT_TRUE(record->isFor("右"_sj));
}

} // namespace
} // namespace mojitan
