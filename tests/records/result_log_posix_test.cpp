// The lesson log against what only POSIX can plant where it belongs: a link to a file or a
// folder, a FIFO, a device, a plain file as the log folder; and two writers of one number at
// once (fork).
#include "shared/records/result_log.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "shared/files/cp932.h"
#include "tests/records/result_log_fixture.h"
#include "tests/support/failure_matchers.h"

namespace mojitan {
namespace {

TEST_F(ResultLogOnDrive, RefusesWhatIsNotAPlainFileAndReportsAMissingDrive) {
    fs::create_directories(log.parent_path());
    const fs::path elsewhere = folder.path() / "elsewhere.txt";
    folder.write("elsewhere.txt", "kept");
    fs::create_symlink(elsewhere, log);
    EXPECT_FAILURE(appendResultLog("Q", testOf(7, "右", 5, {})), FailureCode::ACCESS_DENIED);
    EXPECT_FAILURE(readResultLog("Q", "7"), FailureCode::ACCESS_DENIED);
    EXPECT_EQ(TempFolder::read(elsewhere), "kept");

    // A second name of a file outside the share: neither appended to nor read.
    const fs::path linked = log.parent_path() / "9.csv";
    fs::create_hard_link(elsewhere, linked);
    EXPECT_FAILURE(appendResultLog("Q", testOf(9, "右", 5, {})), FailureCode::ACCESS_DENIED);
    EXPECT_FAILURE(readResultLog("Q", "9"), FailureCode::ACCESS_DENIED);
    EXPECT_EQ(TempFolder::read(elsewhere), "kept");

    const fs::path fifo = log.parent_path() / "8.csv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FAILURE(readResultLog("Q", "8"), FailureCode::ACCESS_DENIED);

    EXPECT_FAILURE(appendResultLog("R", testOf(7, "右", 5, {})), FailureCode::DRIVE_NOT_READY);
    EXPECT_FAILURE(readResultLog("R", "7"), FailureCode::DRIVE_NOT_READY);
    EXPECT_FAILURE(readResultLog("Q", "41"), FailureCode::BAD_FILE_NAME);
}

// Two machines set to one number append to one log at once: every line lands whole, each
// names its machine, and the lock is given back.
TEST_F(ResultLogOnDrive, TwoWritersOfOneNumberKeepEveryLineWhole) {
    constexpr int LINES = 200;
    std::vector<pid_t> children;
    for (const char* host : {"machine-a", "machine-b"}) {
        const pid_t child = ::fork();
        if (child == 0) {
            int failures = 0;
            for (int i = 0; i < LINES; ++i) {
                LoggedTest test = withHost(testOf(7, "右", 5, {1 + i % 5}), host);
                try {
                    appendResultLog("Q", test);
                } catch (const std::exception&) {
                    ++failures;
                }
            }
            std::_Exit(failures == 0 ? 0 : 1);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = -1;
        ::waitpid(child, &status, 0);
        EXPECT_EQ(status, 0);
    }
    const std::string bytes = TempFolder::read(log);
    const ParsedLog parsed = parseResultLog(bytes, 7);
    EXPECT_EQ(parsed.tests.size(), 2u * LINES);
    EXPECT_EQ(parsed.unreadableLines + parsed.cutOffLines, 0);
    EXPECT_EQ(std::count_if(parsed.tests.begin(), parsed.tests.end(), [](const LoggedTest& t) { return t.host == "machine-a"; }),
              LINES);
    EXPECT_EQ(bytes.rfind(resultLogHeader(), 0), 0u);
    EXPECT_FALSE(fs::exists(log.parent_path() / "7.csv.lock"));
}

// Something else named like the log folder: every append fails naming it (75), the report's
// probe says the same, and what stands there is left as it was.
TEST_F(ResultLogOnDrive, ALogFolderThatIsNotAFolderIsNamedNotTakenForMissing) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> plant;
        const char* says;
        bool needsRoot;
    };
    const Case cases[] = {
        {"a plain file", [](const fs::path& at) { std::ofstream(at) << "notes"; }, "a file, not the log folder", false},
        {"a link to a folder", [&](const fs::path& at) { fs::create_directory_symlink(folder.path(), at); }, "a link", false},
        {"a FIFO", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }, "not a regular file", false},
        {"a character device", [](const fs::path& at) { ASSERT_EQ(::mknod(at.c_str(), S_IFCHR | 0600, makedev(1, 3)), 0); },
         "not a regular file", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && ::geteuid() != 0) continue;
        const fs::path at = drive / "mjtn" / "log";
        fs::create_directories(drive / "mjtn");
        c.plant(at);
        try {
            appendResultLog("Q", testOf(7, "右", 5, {}));
            ADD_FAILURE() << "appended";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.code(), FailureCode::ACCESS_DENIED) << failure.what();
            EXPECT_NE(std::string(failure.what()).find("mjtn/log"), std::string::npos) << failure.what();
            EXPECT_NE(std::string(failure.what()).find(c.says), std::string::npos) << failure.what();
        }
        const std::optional<Failure> problem = resultLogFolderProblem("Q");
        ASSERT_TRUE(problem);
        EXPECT_EQ(problem->code(), FailureCode::ACCESS_DENIED);
        EXPECT_FALSE(fs::is_directory(fs::symlink_status(at))) << "left as it was";
        fs::remove(at);
    }
    EXPECT_FALSE(resultLogFolderProblem("Q")) << "missing is not a problem";
    appendResultLog("Q", testOf(7, "右", 5, {}));
    EXPECT_FALSE(resultLogFolderProblem("Q"));
}

} // namespace
} // namespace mojitan
