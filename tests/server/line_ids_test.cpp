// The line ids kept beside a PC's log: which days are held, the file rewritten with those
// alone, and its size over a school year of lessons.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "server/line_ids.h"
#include "tests/support/temp_folder.h"

namespace mojitan::server {
namespace {

constexpr std::time_t DAY = 24 * 60 * 60;

// Noon of 2026-12-18, local time: far from either end of its day.
std::time_t noonOfTheLesson() {
    std::tm noon{};
    noon.tm_year = 2026 - 1900;
    noon.tm_mon = 11;
    noon.tm_mday = 18;
    noon.tm_hour = 12;
    noon.tm_isdst = -1;
    return std::mktime(&noon);
}

std::string dateText(std::time_t at) {
    const std::tm local = *std::localtime(&at);
    const LogDate day{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
    return day.text();
}

std::vector<std::string> linesOf(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

ino_t inodeOf(const std::filesystem::path& file) {
    struct stat status {};
    EXPECT_EQ(::stat(file.c_str(), &status), 0);
    return status.st_ino;
}

class LineIdsTest : public ::testing::Test {
protected:
    mojitan::testing::TempFolder temp;
    std::filesystem::path ids = temp.addDrive('q') / "mjtn" / "log" / "7.csv.ids";
    std::time_t now = noonOfTheLesson();

    void SetUp() override { std::filesystem::create_directories(ids.parent_path()); }
    LineIdJournal journal() {
        return LineIdJournal('Q', 7, [this] { return now; });
    }
};

TEST_F(LineIdsTest, TodayAndYesterdayAreHeldAndOlderDaysDropOutOfTheFile) {
    // Entries of five days, one cut off by a stop, and a new file a stop left half written.
    std::ofstream(ids) << dateText(now - 4 * DAY) << " four-days-ago-000 100 0123456789abcdef\n"
                       << dateText(now - 2 * DAY) << " two-days-ago-0000 200 0123456789abcdef\n"
                       << dateText(now - DAY) << " yesterday-0000000 300 0123456789abcdef\n"
                       << dateText(now - DAY) << " yesterday-older-1 310\n"  // an older server's entry
                       << dateText(now) << " this-morning-0000 400 0123456789abcdef\n"
                       << dateText(now) << " cut-off-by-a-st";
    std::ofstream(ids.string() + ".new") << "half written";

    LineIdJournal held = journal();
    EXPECT_FALSE(held.offsetOf("four-days-ago-000"));
    EXPECT_FALSE(held.offsetOf("two-days-ago-0000"));
    EXPECT_EQ(held.offsetOf("yesterday-0000000"), 300);
    EXPECT_EQ(held.offsetOf("yesterday-older-1"), 310);
    EXPECT_EQ(held.offsetOf("this-morning-0000"), 400);
    EXPECT_FALSE(held.offsetOf("cut-off-by-a-st"));

    held.remember("after-the-break-0", "a line\r\n", 500);
    const std::vector<std::string> kept = linesOf(ids);
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(kept[0], dateText(now - DAY) + " yesterday-0000000 300 0123456789abcdef");
    EXPECT_EQ(kept[1], dateText(now - DAY) + " yesterday-older-1 310");
    EXPECT_EQ(kept[2], dateText(now) + " this-morning-0000 400 0123456789abcdef");
    EXPECT_EQ(kept[3].rfind(dateText(now) + " after-the-break-0 500 ", 0), 0u) << kept[3];
    EXPECT_FALSE(std::filesystem::exists(ids.string() + ".new"));

    // The file holds the held entries alone now: the next one is appended.
    const ino_t rewritten = inodeOf(ids);
    held.remember("after-the-break-1", "another line\r\n", 600);
    EXPECT_EQ(linesOf(ids).size(), 5u);
    EXPECT_EQ(inodeOf(ids), rewritten);

    // Read back by the next start: the same entries, and each held for its own line only.
    LineIdJournal again = journal();
    EXPECT_EQ(again.offsetOf("after-the-break-0"), 500);
    EXPECT_FALSE(again.heldForAnotherLine("after-the-break-0", "a line\r\n"));
    EXPECT_TRUE(again.heldForAnotherLine("after-the-break-0", "another line\r\n"));
    EXPECT_FALSE(again.heldForAnotherLine("yesterday-older-1", "any line\r\n"));  // no hash to compare
    EXPECT_FALSE(again.heldForAnotherLine("never-sent-000000", "a line\r\n"));
}

TEST_F(LineIdsTest, AServerRunningForDaysKeepsAboutTwoDaysOfIds) {
    // A school year: 200 lesson days, 45 tests a day on this PC, one server run throughout
    // but for a restart every 20 days.
    constexpr int LESSON_DAYS = 200, TESTS_A_DAY = 45;
    std::optional<LineIdJournal> held;
    std::uintmax_t largest = 0;
    std::int64_t logSize = 0;
    for (int day = 0; day < LESSON_DAYS; ++day) {
        now = noonOfTheLesson() + static_cast<std::time_t>(day + day / 5 * 2) * DAY;  // weekends off
        if (day % 20 == 0) held.emplace('Q', 7, [this] { return now; });
        for (int test = 0; test < TESTS_A_DAY; ++test) {
            std::ostringstream id;
            id << "pupil-page-" << day << "-" << test << "-0000";
            const std::string line = "line " + id.str() + "\r\n";
            held->remember(id.str(), line, logSize);
            logSize += 120;
            largest = std::max(largest, std::filesystem::file_size(ids));
        }
        // The day's first id is still held at its end.
        ASSERT_TRUE(held->offsetOf("pupil-page-" + std::to_string(day) + "-0-0000"));
    }
    EXPECT_LE(linesOf(ids).size(), static_cast<std::size_t>(2 * TESTS_A_DAY));
    EXPECT_LE(largest, 2u * TESTS_A_DAY * 80);
    RecordProperty("largest_ids_file_bytes", static_cast<int>(largest));
    std::cout << "ids file after a school year: " << std::filesystem::file_size(ids) << " bytes, largest "
              << largest << " bytes\n";
}

} // namespace
} // namespace mojitan::server
