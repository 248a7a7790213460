// The lesson's history on a real SMB share: the pupil program (scripted screens) logs five
// tests of PCs 7 and 12 through the pupils' mount, and mojitan-report reads them through the
// teacher's mount. Run by run_smb_tests.sh (the environment as for smb_records_test).

#include <gtest/gtest.h>

#include <filesystem>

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

} // namespace
} // namespace mojitan::report::testing
