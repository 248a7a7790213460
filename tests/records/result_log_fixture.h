#pragma once
// What the lesson log's tests share: a logged test of a fixed moment, and a class folder
// with drive Q whose PC 7 log is `log`.

#include <filesystem>
#include <string>
#include <vector>

#include "shared/records/result_log.h"
#include "tests/support/logged_test.h"
#include "tests/support/temp_folder.h"

namespace mojitan {

namespace fs = std::filesystem;
using testing::TempFolder;

// 2026-12-18 09:41:07.
inline LoggedTest testOf(int pc, const std::string& utf8Kanji, int strokeCount, std::vector<int> wrong, int unlogged = 0) {
    LoggedTest test = testing::loggedTest({2026, 12, 18}, 9, pc, utf8Kanji, strokeCount, std::move(wrong), unlogged);
    test.time = {9, 41, 7};
    return test;
}

inline LoggedTest withHost(LoggedTest test, std::string host) {
    test.host = std::move(host);
    return test;
}

class ResultLogOnDrive : public ::testing::Test {
protected:
    TempFolder folder;
    fs::path drive = folder.addDrive('Q');
    fs::path log = drive / "mjtn" / "log" / "7.csv";
};

} // namespace mojitan
