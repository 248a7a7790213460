// The lesson's history on a real SMB share: the pupil program (scripted screens) logs five
// tests of PCs 7 and 12 through the pupils' mount, and mojitan-report reads them through the
// teacher's mount. Run by run_smb_tests.sh (the environment as for smb_records_test).

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "shared/files/cp932.h"
#include "shared/files/paths.h"

#include "shared/records/result_log.h"
#include "tests/report/lesson_fixture.h"
#include "tests/smb/smb_share.h"

namespace mojitan::report::testing {
namespace {

TEST(SmbLesson, FiveTestsLoggedThroughOneMountAreWhatTheReportReadsThroughTheOther) {
    const mojitan::testing::SmbShare share;
    fs::remove_all(share.server);  // the first save makes the folders on the share
    const LessonDrive pupils(share.pupilRoot / "q");
    const LogDate before = LogDate::today();
    testOnPc(pupils, 7, {{1, {}}, {2, {}}, {3, {}}});
    testOnPc(pupils, 12, {{2, {3}}, {3, {}}});
    const LogDate after = LogDate::today();

    // What really landed on the server: a header and one whole line per test.
    EXPECT_EQ(parseResultLog(share.onServer("log/7.csv"), 7).tests.size(), 3u);
    const ParsedLog twelve = parseResultLog(share.onServer("log/12.csv"), 12);
    ASSERT_EQ(twelve.tests.size(), 2u);
    EXPECT_EQ(twelve.tests[0].wrongStrokes, std::vector<int>{3});
    EXPECT_EQ(twelve.cutOffLines + twelve.unreadableLines, 0);

    const fs::path output = fs::temp_directory_path() / ("mojitan-smb-report-" + std::to_string(::getpid()));
    const ReportRun report =
        runReport(share.teacherRoot, {"--drive", "Q", "--from", before.text(), "--to", after.text()}, output);
    ASSERT_EQ(report.status, 0) << report.errors;
    EXPECT_EQ(csvRows(report.csv)[0][5], "5");
    EXPECT_EQ(csvBlock(report.csv, "まちがえの多い筆順"), (std::vector<std::vector<std::string>>{{"1", "右", "3", "1"}}));
    EXPECT_EQ(csvBlock(report.csv, "パソコン"), (std::vector<std::vector<std::string>>{{"7", "一 右 雨"}, {"12", "右 雨"}}));
    EXPECT_NE(withoutBlanks(report.pageText).find("5画検査したパソコン2台まちがえなし1台検査2回"), std::string::npos)
        << report.pageText;
    fs::remove_all(output);
    fs::remove_all(share.server);
}

// Two machines set to PC 7 append at once, each through its own mount: every line lands whole
// (the log's lock is a file the server makes for one client only), and the report names both
// machines under PC 7.
TEST(SmbLesson, TwoMachinesOfOneNumberAppendingAtOnceLoseAndTearNoLine) {
    const mojitan::testing::SmbShare share;
    fs::remove_all(share.server);
    // The class folder and the log folder as the first saves leave them (the rig's client
    // answers two PCs making the same folder at the same moment with I/O errors for a while).
    fs::create_directories(share.server / "log");
    // Each mount sees the folders made on the server (the client answers I/O errors for a
    // moment about a folder it saw go away).
    for (const fs::path& root : {share.pupilRoot, share.teacherRoot}) {
        std::error_code error;
        for (int look = 0; look < 100 && !fs::is_directory(root / "q" / "mjtn" / "log", error); ++look)
            ::usleep(50'000);
        ASSERT_TRUE(fs::is_directory(root / "q" / "mjtn" / "log", error)) << root;
    }
    constexpr int LINES = 150;
    const auto appender = [&](const fs::path& root, const char* host) {
        const pid_t child = ::fork();
        if (child != 0) return child;
        setDriveRoot(root);
        int failures = 0;
        for (int i = 0; i < LINES; ++i) {
            LoggedTest test = LoggedTest::now();
            test.pc = 7;
            test.kanji = "右"_sj;
            test.strokeCount = 5;
            test.wrongStrokes = {1 + i % 5};
            test.host = host;
            // Pupils finish a kanji seconds apart; a few milliseconds let the other machine in.
            ::usleep(static_cast<useconds_t>(2'000 + (i * 7919) % 8'000));
            try {
                appendResultLog("Q", test);
            } catch (const std::exception& error) {
                std::fprintf(stderr, "%s: %s\n", host, error.what());
                ++failures;
            }
        }
        std::_Exit(failures == 0 ? 0 : 1);
    };
    const LogDate before = LogDate::today();
    const pid_t a = appender(share.pupilRoot, "machine-a"), b = appender(share.teacherRoot, "machine-b");
    int statusA = 0, statusB = 0;
    ::waitpid(a, &statusA, 0);
    ::waitpid(b, &statusB, 0);
    EXPECT_EQ(statusA, 0);
    EXPECT_EQ(statusB, 0);
    const LogDate after = LogDate::today();

    const std::string log = share.onServer("log/7.csv");
    const ParsedLog parsed = parseResultLog(log, 7);
    EXPECT_EQ(parsed.tests.size(), 2u * LINES);
    EXPECT_EQ(parsed.unreadableLines, 0);
    EXPECT_EQ(parsed.cutOffLines, 0);
    EXPECT_EQ(log.rfind(resultLogHeader(), 0), 0u) << "one header, first";
    EXPECT_FALSE(fs::exists(share.server / "log" / "7.csv.lock")) << "the lock is given back";

    const fs::path output = fs::temp_directory_path() / ("mojitan-smb-shared-" + std::to_string(::getpid()));
    const ReportRun report =
        runReport(share.teacherRoot, {"--drive", "Q", "--from", before.text(), "--to", after.text()}, output);
    ASSERT_EQ(report.status, 0) << report.errors;
    const std::string page = withoutBlanks(report.pageText);
    EXPECT_TRUE(page.find("7番を2台のパソコンで使っています（machine-a、machine-b）") != std::string::npos ||
                page.find("7番を2台のパソコンで使っています（machine-b、machine-a）") != std::string::npos)
        << report.pageText;
    fs::remove_all(output);
    fs::remove_all(share.server);
}

} // namespace
} // namespace mojitan::report::testing
