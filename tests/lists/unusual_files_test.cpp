// Data files that are not what they should be: a FIFO or a device where a list belongs makes
// no program wait, and a huge file fails with its code after a small part of it was read.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "shared/files/cp932.h"
#include "shared/lists/list_file.h"
#include "tests/support/failure_matchers.h"
#include "tests/support/temp_folder.h"

namespace mojitan {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// Bytes this process has read so far, by any means (the kernel's own count).
long long bytesReadSoFar() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return -1;
}

fs::path categoryList(const TempFolder& folder) { return folder.path() / cp932ToUtf8(categoryListPath()); }

TEST(UnusualDataFiles, WhatIsNotARegularFileIsRefusedWithoutWaiting) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> plant;
    };
    const Case cases[] = {
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0666), 0); }},
        {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        c.plant(categoryList(folder));
        EXPECT_FAILURE(readCategoryList(), FailureCode::ACCESS_DENIED);
        c.plant(folder.path() / "一年.txt");
        EXPECT_FAILURE(readKanjiList("一年"_sj), FailureCode::ACCESS_DENIED);
        folder.write("漢字データ/x", "");
        c.plant(folder.path() / "漢字データ" / "右.txt");
        EXPECT_FAILURE(openTextFile(1, "漢字データ\\右.txt"_sj), FailureCode::ACCESS_DENIED);
    }
}

TEST(UnusualDataFiles, AHugeFileFailsWithItsCodeWithoutBeingReadWhole) {
    constexpr long long GIGABYTE = 1LL << 30;
    constexpr long long READ_AT_MOST = 1LL << 20;
    {
        // One line of a gigabyte (a sparse file: no disk space): 15 at the line's limit.
        TempFolder folder;
        {
            std::ofstream(categoryList(folder)) << "";
        }
        fs::resize_file(categoryList(folder), GIGABYTE);
        const long long before = bytesReadSoFar();
        EXPECT_FAILURE(readCategoryList(), FailureCode::LINE_TOO_LONG);
        EXPECT_LT(bytesReadSoFar() - before, READ_AT_MOST);
    }
    {
        // Eight megabytes of short entries: 9 after the list's capacity.
        TempFolder folder;
        std::string lines;
        for (int i = 0; i < (8 << 20) / 4; ++i) lines += "ab\r\n";
        folder.write("一年.txt", lines);
        const long long before = bytesReadSoFar();
        EXPECT_FAILURE(readKanjiList("一年"_sj), FailureCode::INDEX_OUT_OF_RANGE);
        EXPECT_LT(bytesReadSoFar() - before, READ_AT_MOST);
    }
}

} // namespace
} // namespace mojitan
