// The lesson log: its line, the reading of a log whatever state it was left in, and the one
// append per test on the drive's folder (created as needed); what POSIX alone can plant in
// the log's place (links, FIFOs, devices, a second writer by fork) is in result_log_posix_test.cpp.
#include "shared/records/result_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "shared/files/cp932.h"
#include "tests/support/failure_matchers.h"
#include "tests/support/logged_test.h"
#include "tests/records/result_log_fixture.h"
#include "tests/support/temp_folder.h"

namespace mojitan {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

TEST(ResultLogLine, IsTheCsvLineASpreadsheetOpensAndReadsBackWhole) {
    struct Case {
        LoggedTest test;
        std::string utf8Line;
    };
    const Case cases[] = {
        {testOf(7, "右", 5, {}), "2026-12-18 09:41:07,7,右,5,,0\r\n"},
        {testOf(12, "雨", 8, {2, 5}), "2026-12-18 09:41:07,12,雨,8,2 5,0\r\n"},
        {testOf(40, "議", 20, {1, 10, 20}, 3), "2026-12-18 09:41:07,40,議,20,1 10 20,3\r\n"},
        // The machine that wrote it, in the last column.
        {withHost(testOf(7, "右", 5, {2}, 99999), "pc-room2.local"), "2026-12-18 09:41:07,7,右,5,2,99999,pc-room2.local\r\n"},
    };
    for (const Case& c : cases) {
        const std::string line = c.test.line();
        EXPECT_EQ(cp932ToUtf8(line), c.utf8Line);
        const auto back = LoggedTest::parse(std::string_view(line).substr(0, line.size() - 2));
        ASSERT_TRUE(back) << c.utf8Line;
        EXPECT_EQ(back->line(), line);
    }
    // 表's trail byte is a backslash, 十's too: the kanji's bytes stand as they are.
    EXPECT_EQ(testOf(3, "表", 8, {}).line(), "2026-12-18 09:41:07,3,"_sj + "表"_sj + ",8,,0\r\n");
    // A spreadsheet that saves the log again may quote a field: it reads the same.
    const auto quoted = LoggedTest::parse(toCp932("2026-12-18 09:41:07,\"7\",\"右\",5,\"2 3\",0"));
    ASSERT_TRUE(quoted);
    EXPECT_EQ(quoted->line(), testOf(7, "右", 5, {2, 3}).line());
    // A count of unlogged tests past the column's bound is written as the bound, so the line stays readable.
    const std::string many = testOf(7, "右", 5, {}, 2'000'000'000).line();
    const auto bounded = LoggedTest::parse(std::string_view(many).substr(0, many.size() - 2));
    ASSERT_TRUE(bounded);
    EXPECT_EQ(bounded->unloggedBefore, MOST_UNLOGGED_BEFORE);
}

TEST(ResultLogLine, ALineThatIsNotATestIsNotTaken) {
    const char* lines[] = {
        "",
        "2026-12-18 09:41:07,7,右,5,,",          // cut off before its last column
        "2026-12-18 09:41:07,7,右,5",            // cut off earlier
        "2026-12-18 09:4",                       // cut off in the time
        "2026-12-18 09:41:07,7,\"右,5,,0",        // an unclosed quote
        "2026-12-18 09:41:07,7,右,5,,0,pc,9",     // a column too many
        "2026-12-18 09:41:07,7,右,5,,0,",         // an empty host name
        "2026-12-18 09:41:07,7,右,5,,0,pc one",   // not a host name
        "2026-12-18 09:41:07,7,右,5,,0,ｐｃ",
        "2026-12-18 09:41:07,7,右右,5,,0",        // two kanji
        "2026-12-18 09:41:07,7,a,5,,0",
        "2026-12-18 09:41:07,7,ab,5,,0",
        "2026-12-18 09:41:07,7,ｱｲ,5,,0",          // two half-width kana: single bytes
        "2026-12-18 09:41:07,7,右,0,,0",          // no strokes
        "2026-12-18 09:41:07,7,右,5,,100000",     // past 記録もれ's bound
        "2026-12-18 09:41:07,7,右,5,,999999999",
        "2026-02-30 09:41:07,7,右,5,,0",          // no such date
        "2026-12-18 24:00:00,7,右,5,,0",
        "2026-12-18T09:41:07,7,右,5,,0",
        "2026-12-18 09:41:07,41,右,5,,0",         // no PC 41
        "2026-12-18 09:41:07,07,右,5,,0",
        "2026-12-18 09:41:07,7,,5,,0",            // no kanji
        "2026-12-18 09:41:07,7,右,25,,0",         // more strokes than a record holds
        "2026-12-18 09:41:07,7,右,5,6,0",         // a stroke the kanji does not have
        "2026-12-18 09:41:07,7,右,5,3 2,0",       // out of order
        "2026-12-18 09:41:07,7,右,5,2  3,0",
        "2026-12-18 09:41:07,7,右,5,2 ,0",
        "2026-12-18 09:41:07,7,右,5,,-1",
        "日時,PC,漢字,画数,まちがえた画,記録もれ",
    };
    for (const char* line : lines) EXPECT_FALSE(LoggedTest::parse(toCp932(line))) << line;
    // Kanji fields that are not one valid CP932 character: a lone lead byte, bytes CP932 has no
    // character for, a NUL, control bytes, UTF-8.
    const std::string kanjiFields[] = {"\x81", std::string("\x81\0", 2), std::string("\0\0", 2), "\xff\xfe",
                                       "\x85\x40", "\x81\x7f", "\x01\x02", "\x81\x20", "\xe5\x8f\xb3"};
    for (const std::string& kanji : kanjiFields)
        EXPECT_FALSE(LoggedTest::parse("2026-12-18 09:41:07,7," + kanji + ",5,,0")) << ::testing::PrintToString(kanji);
}

std::string cp932Of(const char* utf8) { return toCp932(utf8); }

TEST(ResultLogParsing, TakesEveryWholeLineAndLeavesOutACutOffLastLine) {
    const std::string header = resultLogHeader();
    const std::string one = testOf(7, "右", 5, {3}).line(), two = testOf(7, "雨", 8, {}).line();
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t tests;
        int cutOff, unreadable;
    };
    const Case cases[] = {
        {"empty", "", 0, 0, 0},
        {"header only", header, 0, 0, 0},
        {"two tests", header + one + two, 2, 0, 0},
        {"LF line ends, as an editor may save them", "日時,PC,漢字,画数,まちがえた画,記録もれ\n"_sj +
                                                        one.substr(0, one.size() - 2) + "\n", 1, 0, 0},
        {"the last line cut in the middle", header + one + two.substr(0, 17), 1, 1, 0},
        {"the last line without its LF (its CR ends it)", header + one + two.substr(0, two.size() - 1), 2, 0, 0},
        {"the last line without its CR LF", header + one + two.substr(0, two.size() - 2), 1, 1, 0},
        {"CR line ends only", cp932Of("日時,PC,漢字,画数,まちがえた画,記録もれ\r") + one.substr(0, one.size() - 1) +
                                  two.substr(0, two.size() - 1), 2, 0, 0},
        {"a line cut after its CR, ended by the next append", header + one.substr(0, one.size() - 1) + "\n" + two, 2, 0, 0},
        {"the header with the host name column", resultLogHeader() + one + two, 2, 0, 0},
        {"the header of before", resultLogHeaderWithoutHost() + one + two, 2, 0, 0},
        {"a line too long for the log", header + std::string(100000, '7') + "\r\n" + one, 1, 0, 1},
        {"a cut line ended by the next append", header + one.substr(0, 20) + "\r\n" + two, 1, 0, 1},
        {"another PC's line", header + testOf(8, "右", 5, {}).line() + two, 1, 0, 1},
        {"a header that is not the first line", header + one + header, 1, 0, 1},
        {"a blank line", header + one + "\r\n" + two, 2, 0, 0},
    };
    for (const Case& c : cases) {
        const ParsedLog parsed = parseResultLog(c.bytes, 7);
        EXPECT_EQ(parsed.tests.size(), c.tests) << c.what;
        EXPECT_EQ(parsed.cutOffLines, c.cutOff) << c.what;
        EXPECT_EQ(parsed.unreadableLines, c.unreadable) << c.what;
    }
}

TEST(LogDate, ParsesOnlyRealDatesOfItsOneForm) {
    EXPECT_EQ(LogDate::parse("2024-02-29"), (LogDate{2024, 2, 29}));
    for (const char* bad : {"2026-02-29", "1900-02-29", "2026-13-01", "2026-00-10", "2026-04-31", "2026-4-1",
                            "26-04-01", "2026/04/01", "2026-04-01 ", "today", ""})
        EXPECT_FALSE(LogDate::parse(bad)) << bad;
    // 2000 divides by 400 and has a leap day, while 1900 in the list above divides by 100 but not
    // by 400 and has none.
    const LogDate leapDay{2024, 2, 29}, centuryLeapDay{2000, 2, 29};
    EXPECT_EQ(LogDate::parse("2024-02-29"), leapDay);
    EXPECT_EQ(LogDate::parse("2000-02-29"), centuryLeapDay);
    // The month outranks the day: 1 April comes after 31 March although its day is smaller.
    EXPECT_LT((LogDate{2026, 3, 31}), (LogDate{2026, 4, 1}));
}

TEST_F(ResultLogOnDrive, TheFirstTestMakesTheFoldersAndTheFileWithItsHeaderAndEachTestAddsOneLine) {
    const LoggedTest one = testOf(7, "右", 5, {3}), two = testOf(7, "雨", 8, {});
    appendResultLog("Q", one);
    EXPECT_EQ(TempFolder::read(log), resultLogHeader() + one.line());
    appendResultLog("Q", two);
    EXPECT_EQ(TempFolder::read(log), resultLogHeader() + one.line() + two.line());
    EXPECT_EQ(readResultLog("Q", "7"), resultLogHeader() + one.line() + two.line());
    EXPECT_EQ(readResultLog("Q", "8"), std::nullopt) << "no log is no test";
}

TEST_F(ResultLogOnDrive, ALogWhoseLastLineWasCutOffGetsThatLineEndedBeforeTheNewOne) {
    const LoggedTest one = testOf(7, "右", 5, {3}), two = testOf(7, "雨", 8, {});
    const std::string cut = resultLogHeader() + one.line().substr(0, 25);
    folder.write(log.lexically_relative(folder.path()), cut);
    appendResultLog("Q", two);
    EXPECT_EQ(TempFolder::read(log), cut + "\r\n" + two.line());
    const ParsedLog parsed = parseResultLog(TempFolder::read(log), 7);
    ASSERT_EQ(parsed.tests.size(), 1u);
    EXPECT_EQ(parsed.tests[0].line(), two.line());
    EXPECT_EQ(parsed.unreadableLines, 1);

    // Cut right after its CR: the line gets its LF and stays a test.
    const std::string atCr = resultLogHeader() + one.line().substr(0, one.line().size() - 1);
    folder.write(log.lexically_relative(folder.path()), atCr);
    appendResultLog("Q", two);
    EXPECT_EQ(TempFolder::read(log), atCr + "\n" + two.line());
    EXPECT_EQ(parseResultLog(TempFolder::read(log), 7).tests.size(), 2u);
}

} // namespace
} // namespace mojitan
