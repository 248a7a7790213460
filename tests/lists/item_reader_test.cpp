/*
 * Checks how a text file is split into items and with which failure the reading ends. Most tests
 * write bytes with readAll, which reads until a failure and returns the items together with its
 * number, so a case can check both. The last test works on the open file directly, because it
 * needs the position after a failed read.
 */
#include "shared/lists/item_reader.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/failure_matchers.h"
#include "tests/support/temp_folder.h"

namespace mojitan {
namespace {

using testing::TempFolder;

// Every item of a file, up to the failure that ends the reading.
struct Reading {
    std::vector<std::string> items;
    int failure = 0;
};

// Closing before the open frees file number 1 whatever ran earlier; closing at the end lets the
// next call write and open the same name again.
Reading readAll(const TempFolder& folder, std::string_view bytes) {
    folder.write("items.txt", bytes);
    closeAllFiles();
    openTextFile(1, "items.txt");
    Reading reading;
    try {
        // The bound stops a reader that never fails; failure then stays 0. Items read before a
        // failure are kept, since reading is declared outside the try.
        for (int i = 0; i < 100000; ++i) reading.items.push_back(readItem(1));
    } catch (const Failure& failure) {
        reading.failure = failure.number();
    }
    closeAllFiles();
    return reading;
}

TEST(ReadItem, SplitsItemsAsTheListFilesAreWritten) {
    TempFolder folder;
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> items;
    };
    // Texts are split as "\x1A" "b" because a hex escape would otherwise take the b as another
    // digit.
    const Case cases[] = {
        {"blanks around an item, then a comma", "  abc ,def\r\n", {"abc", "def"}},
        {"a quoted comma", "\"a,b\"\r\n", {"a,b"}},
        {"a colon", "12:30\r\n", {"12", "30"}},
        {"an empty line", "\r\n", {""}},
        {"a line of blanks", "   \r\n", {""}},
        {"an empty field before a comma", ",x\r\n", {"", "x"}},
        {"quoted blanks are kept", "\" a b \"\r\n", {" a b "}},
        {"blanks after the closing quote, then a comma", "\"a\"   ,b\r\n", {"a", "b"}},
        {"the character after the closing quote is consumed", "\"a\"xb\r\n", {"a", "b"}},
        {"a quote that never closes runs to the line end", "\"a,b\r\nc\r\n", {"a,b", "c"}},
        {"a CR without LF ends the item", "a\rb\r\n", {"a", "b"}},
        {"a lone LF is an ordinary character", "a\nb\r\n", {"a\nb"}},
        {"LF-only lines run together up to a comma", "10\n20\n,30\n", {"10\n20\n", "30\n"}},
        {"a Ctrl-Z as last byte is the end of the file", "a\r\n\x1A", {"a"}},
        {"a Ctrl-Z ends the last item", "a,b\x1A", {"a", "b"}},
        {"a Ctrl-Z elsewhere is an ordinary character", "a\x1A" "b\r\n", {"a\x1A" "b"}},
        {"the last item without a line end", "a\r\nb", {"a", "b"}},
        {"CP932 text with 0x5C trail bytes", "表,十\r\n", {"表", "十"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = c.bytes;
        std::vector<std::string> expected = c.items;
        // The case is found by its name, so renaming it would drop the conversion. Input and
        // expected items are both converted, as the reader works on the file's bytes.
        if (std::string(c.name).find("CP932") != std::string::npos) {
            bytes = toCp932(c.bytes);
            for (auto& item : expected) item = toCp932(item);
        }
        Reading reading = readAll(folder, bytes);
        EXPECT_EQ(reading.items, expected);
        // Even well-formed files end in this failure, because readAll asks for one item more than
        // there are.
        EXPECT_EQ(reading.failure, codeNumber(FailureCode::READ_PAST_END));
    }
}

TEST(ReadItem, ReadingAtTheEndOfTheFileFailsWithFiftyFour) {
    TempFolder folder;
    EXPECT_EQ(readAll(folder, "").failure, codeNumber(FailureCode::READ_PAST_END));
    EXPECT_TRUE(readAll(folder, "").items.empty());
    EXPECT_TRUE(readAll(folder, "\x1A").items.empty());
    // A single blank is content and gives one empty item, whereas an empty file or a lone Ctrl-Z
    // gives none.
    EXPECT_EQ(readAll(folder, " ").items, std::vector<std::string>{""});
}

TEST(ReadItem, LinesLongerThan32767BytesFailWithFifteen) {
    TempFolder folder;
    // The limit leaves out the line end: 32767 characters followed by CR LF still fit.
    Reading fits = readAll(folder, std::string(32767, 'a') + "\r\nb\r\n");
    ASSERT_EQ(fits.items.size(), 2u);
    EXPECT_EQ(fits.items[0].size(), 32767u);

    Reading tooLong = readAll(folder, std::string(40000, 'a') + "\r\n");
    EXPECT_TRUE(tooLong.items.empty());
    EXPECT_EQ(tooLong.failure, codeNumber(FailureCode::LINE_TOO_LONG));

    // A long line split by commas into short items is still one long line.
    std::string manyItems;
    // 10000 times 4 bytes make a line of 40000 bytes, though no item is longer than 3.
    for (int i = 0; i < 10000; ++i) manyItems += "abc,";
    EXPECT_EQ(readAll(folder, manyItems + "\r\n").failure, codeNumber(FailureCode::LINE_TOO_LONG));
}

TEST(ReadItem, AFailedReadLeavesThePositionWhereItWas) {
    TempFolder folder;
    folder.write("items.txt", "a\r\n" + std::string(40000, 'b'));
    openTextFile(1, "items.txt");
    EXPECT_EQ(readItem(1), "a");
    EXPECT_FAILURE(readItem(1), FailureCode::LINE_TOO_LONG);
    // "a" and its CR LF take 3 bytes, so 3 is the start of the long line, where the failed read
    // began.
    EXPECT_EQ(openTextFileFor(1).position, 3u);
}

} // namespace
} // namespace mojitan
