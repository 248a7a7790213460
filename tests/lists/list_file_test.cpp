/*
 * Checks the category list and the kanji lists read from files written into a temporary folder.
 * Expected names and file contents are written as UTF-8 and converted to CP932 by cp932() and
 * lines(). A list runs up to its first empty item, so the tests cover that closing item, the
 * capacities, missing files and refused names, and also that a failure leaves no file open.
 */
#include "shared/lists/list_file.h"

#include <gtest/gtest.h>

#include "tests/support/failure_matchers.h"
#include "tests/support/temp_folder.h"

namespace mojitan {
namespace {

using testing::TempFolder;

// An empty entry becomes the empty line that closes a list. Entries are not quoted here, so a
// comma inside one splits it when read.
std::string lines(const std::vector<std::string>& entries) {
    std::string text;
    for (const auto& entry : entries) text += toCp932(entry) + "\r\n";
    return text;
}

std::vector<std::string> cp932(const std::vector<std::string>& utf8) {
    std::vector<std::string> out;
    for (const auto& s : utf8) out.push_back(toCp932(s));
    return out;
}

TEST(CategoryList, ReadsNamesUpToTheEmptyLine) {
    TempFolder folder;
    folder.write("種類.txt", lines({"1年生", "表と十", ""}));
    EXPECT_EQ(readCategoryList(), cp932({"1年生", "表と十"}));

    // An empty first item ends the list at once, and the name after it is not returned.
    folder.write("種類.txt", lines({"", "1年生", ""}));
    EXPECT_TRUE(readCategoryList().empty());

    folder.write("種類.txt", lines({"  1年生  ", "\"a,b\"", ""}));
    EXPECT_EQ(readCategoryList(), cp932({"1年生", "a,b"}));
}

TEST(CategoryList, WithoutItsClosingEmptyItemFailsWithFiftyFour) {
    TempFolder folder;
    // In the last case the lines end in LF alone, which does not end an item, so its blank line
    // does not count as the closing empty item.
    for (std::string bytes : {lines({"1年生", "2年生"}), toCp932("1年生\r\n2年生"), std::string(),
                              std::string("1\n2\n\n")}) {
        folder.write("種類.txt", bytes);
        EXPECT_FAILURE(readCategoryList(), FailureCode::READ_PAST_END);
    }
    folder.write("other.txt", "x\r\n\r\n");
    EXPECT_NO_THROW(readList("other.txt", 1));  // nothing was left open by the failures
}

TEST(CategoryList, MissingFileFailsWithSixtyThree) {
    TempFolder folder;
    EXPECT_FAILURE(readCategoryList(), FailureCode::NOT_FOUND);
}

TEST(Lists, HoldAtMostTheirCapacity) {
    TempFolder folder;
    // The closing empty item comes on top of count, so a list filled exactly to its capacity must
    // still read past its last name: 30 names are 31 items.
    auto numbered = [](int count) {
        std::vector<std::string> entries;
        for (int i = 1; i <= count; ++i) entries.push_back("c" + std::to_string(i));
        entries.push_back("");
        return entries;
    };
    folder.write("種類.txt", lines(numbered(CATEGORY_CAPACITY)));
    EXPECT_EQ(readCategoryList().size(), 30u);
    folder.write("種類.txt", lines(numbered(CATEGORY_CAPACITY + 1)));
    EXPECT_FAILURE(readCategoryList(), FailureCode::INDEX_OUT_OF_RANGE);

    folder.write("k.txt", lines(numbered(KANJI_LIST_CAPACITY)));
    EXPECT_EQ(readKanjiList("k").size(), 200u);
    folder.write("k.txt", lines(numbered(KANJI_LIST_CAPACITY + 1)));
    EXPECT_FAILURE(readKanjiList("k"), FailureCode::INDEX_OUT_OF_RANGE);
}

TEST(KanjiList, IsTheFileNamedAfterTheCategory) {
    TempFolder folder;
    // 表 and 十 carry 0x5C trail bytes: the file name on disk is their UTF-8 form.
    folder.write("表十.txt", lines({"右", "十,表", ""}));
    // Two lines give three entries, because the comma in the second separates items just as a line
    // end does.
    EXPECT_EQ(readKanjiList("表十"_sj), cp932({"右", "十", "表"}));
    EXPECT_FAILURE(readKanjiList("ない"_sj), FailureCode::NOT_FOUND);
}

TEST(KanjiList, NamesThatWouldLeaveTheFolderAreRefusedBeforeOpening) {
    TempFolder folder;
    std::filesystem::create_directory(folder.path() / "data");
    // With data as the current folder, secret.txt lies one level up and does exist, so a refusal
    // cannot be mistaken for a missing file.
    std::filesystem::current_path(folder.path() / "data");
    folder.write("secret.txt", "x\r\n\r\n");  // beside, not inside, the current folder
    for (std::string name : {"..\\secret", "../secret", "C:secret", "a\tb"})
        EXPECT_FAILURE(readKanjiList(name), FailureCode::BAD_FILE_NAME);
    // The same path opens here, which shows that the file was within reach and that the refusals
    // above came from the check on the name.
    EXPECT_NO_THROW(openTextFile(LIST_FILE_NUMBER, "..\\secret.txt"));  // nothing left open
}

} // namespace
} // namespace mojitan
