// The class share over HTTP: records, log lines and the teacher's reads, each checked on disk
// and through the native programs' own readers.

#include <fstream>

#include "server_fixture.h"
#include "shared/records/result_log.h"
#include "shared/records/result_record.h"

namespace mojitan::server::testing {
namespace {

using mojitan::testing::TempFolder;

TEST_F(ServerTest, ASavedRecordIsTheFileTheNativeTeacherReads) {
    const std::string record = recordOfMigi(0x48);
    auto answer = putRecord(Q_PUPIL, 7, record);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 204);
    EXPECT_EQ(TempFolder::read(recordFile('q', 7)), record);
    // The teacher program's reader on the same folder.
    const std::optional<ResultRecord> read = readResultRecord("Q", "7");
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->isFor(toCp932("右")));
    EXPECT_TRUE(read->mistaken(2));
    EXPECT_TRUE(read->mistaken(5));
    EXPECT_FALSE(read->mistaken(1));

    // The same record twice is the same file; another one replaces it in place.
    ASSERT_EQ(putRecord(Q_PUPIL, 7, record)->status, 204);
    EXPECT_EQ(TempFolder::read(recordFile('q', 7)), record);
    ASSERT_EQ(putRecord(Q_TEACHER, 7, recordOfMigi(0x08))->status, 204);
    EXPECT_EQ(TempFolder::read(recordFile('q', 7)), recordOfMigi(0x08));
}

TEST_F(ServerTest, TheTeachersTableHoldsEveryPcInOneAnswer) {
    // A native pupil's record, a short file, a longer file and one saved through the server.
    std::filesystem::create_directories(root / "q" / "mjtn");
    writeResultRecord("Q", "1", ResultRecord::fromBytes(recordOfMigi(0x80)));
    std::ofstream(recordFile('q', 2), std::ios::binary) << "abc";
    std::ofstream(recordFile('q', 3), std::ios::binary) << recordOfMigi(0x10) << "tail";
    ASSERT_EQ(putRecord(Q_PUPIL, 40, recordOfMigi(0x20))->status, 204);

    auto answer = client().Get("/api/v1/classes/q/records", bearer(Q_TEACHER));
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200);
    EXPECT_EQ(answer->get_header_value("Content-Type"), "application/octet-stream");
    const std::string& table = answer->body;
    ASSERT_EQ(table.size(), RECORDS_TABLE_BYTES);
    const auto entry = [&](int pc) { return table.substr(static_cast<std::size_t>(pc - 1) * 6, 6); };
    EXPECT_EQ(entry(1), "\x05" + recordOfMigi(0x80));
    EXPECT_EQ(entry(2), std::string("\x03" "abc\0\0", 6));
    EXPECT_EQ(entry(3), "\x05" + recordOfMigi(0x10));
    EXPECT_EQ(entry(40), "\x05" + recordOfMigi(0x20));
    EXPECT_EQ(entry(4), std::string(6, '\0'));
    // A read creates nothing (the native teacher's reader would have made 4.dat).
    EXPECT_FALSE(std::filesystem::exists(recordFile('q', 4)));

    // A class without its mjtn folder yet: 40 empty entries, still nothing made.
    answer = client().Get("/api/v1/classes/r/records", bearer(R_TEACHER));
    ASSERT_EQ(answer->status, 200);
    EXPECT_EQ(answer->body, std::string(RECORDS_TABLE_BYTES, '\0'));
    EXPECT_FALSE(std::filesystem::exists(root / "r" / "mjtn"));
}

TEST_F(ServerTest, ALogLineIsAppendedOncePerId) {
    const std::string first = lineOf(7, "右", 5, {3});
    const std::string second = lineOf(7, "森", 12, {2, 10}, 10);
    ASSERT_EQ(postLine(Q_PUPIL, 7, first, "line-id-0000000001")->status, 204);
    // The answer lost, the page sends it again: nothing more.
    ASSERT_EQ(postLine(Q_PUPIL, 7, first, "line-id-0000000001")->status, 204);
    // One id for another line is no retry: refused, nothing appended, the id still the first's.
    EXPECT_EQ(postLine(Q_PUPIL, 7, second, "line-id-0000000001")->status, 409);
    EXPECT_EQ(TempFolder::read(logFile('q', 7)), resultLogHeader() + first);
    ASSERT_EQ(postLine(Q_PUPIL, 7, first, "line-id-0000000001")->status, 204);
    ASSERT_EQ(postLine(Q_PUPIL, 7, second, "line-id-0000000002")->status, 204);
    const std::string expected = resultLogHeader() + first + second;
    EXPECT_EQ(TempFolder::read(logFile('q', 7)), expected);

    // A native pupil program of the same number appends under the same lock in between.
    LoggedTest native = mojitan::testing::loggedTest(LogDate{2026, 12, 18}, 11, 7, "一", 1, {});
    native.host = "room2-pc07";
    appendResultLog("Q", native);
    ASSERT_EQ(postLine(Q_PUPIL, 7, second, "line-id-0000000002")->status, 204);
    EXPECT_EQ(TempFolder::read(logFile('q', 7)), expected + native.line());

    // The report's reader takes every line as a test of PC 7.
    const ParsedLog parsed = parseResultLog(TempFolder::read(logFile('q', 7)), 7);
    EXPECT_EQ(parsed.tests.size(), 3u);
    EXPECT_EQ(parsed.unreadableLines, 0);

    // The teacher reads the log as it is on disk; a pupil's key cannot.
    auto read = client().Get("/api/v1/classes/q/logs/7", bearer(Q_TEACHER));
    ASSERT_EQ(read->status, 200);
    EXPECT_EQ(read->body, expected + native.line());
    EXPECT_EQ(client().Get("/api/v1/classes/q/logs/7", bearer(Q_PUPIL))->status, 403);
    read = client().Get("/api/v1/classes/q/logs/8", bearer(Q_TEACHER));
    EXPECT_EQ(read->status, 404);
    EXPECT_EQ(read->get_header_value("Mojitan-Failure"), "63");
}

TEST_F(ServerTest, LineIdsOutliveTheServer) {
    const std::string line = lineOf(12, "右", 5, {});
    ASSERT_EQ(postLine(Q_PUPIL, 12, line, "kept-over-restart-1")->status, 204);
    stop();
    start(settingsForTest());
    ASSERT_EQ(postLine(Q_PUPIL, 12, line, "kept-over-restart-1")->status, 204);
    EXPECT_EQ(TempFolder::read(logFile('q', 12)), resultLogHeader() + line);

    // An id the server wrote down but whose line never reached the log (stopped in between):
    // the line goes in when the page sends it again.
    const std::string lost = lineOf(12, "一", 1, {1}, 11);
    const std::filesystem::path ids = logFile('q', 12).string() + ".ids";
    std::ofstream(ids, std::ios::app) << LogDate::today().text() << " never-appended-01 "
                                      << std::filesystem::file_size(logFile('q', 12)) << "\n";
    stop();
    start(settingsForTest());
    ASSERT_EQ(postLine(Q_PUPIL, 12, lost, "never-appended-01")->status, 204);
    ASSERT_EQ(postLine(Q_PUPIL, 12, lost, "never-appended-01")->status, 204);
    EXPECT_EQ(TempFolder::read(logFile('q', 12)), resultLogHeader() + line + lost);
}

TEST_F(ServerTest, StatusTellsWhetherTheClassFolderCanBeWritten) {
    auto answer = client().Get("/api/v1/classes/q/status", bearer(Q_PUPIL));
    EXPECT_EQ(answer->status, 204);
    std::filesystem::remove_all(root / "r");
    answer = client().Get("/api/v1/classes/r/status", bearer(R_PUPIL));
    EXPECT_EQ(answer->status, 503);
    EXPECT_EQ(answer->get_header_value("Mojitan-Failure"), "72");
    // Writes to a class without its folder are told the same, and make nothing.
    answer = putRecord(R_PUPIL, 3, recordOfMigi(), 'r');
    EXPECT_EQ(answer->status, 503);
    EXPECT_EQ(answer->get_header_value("Mojitan-Failure"), "72");
    answer = postLine(R_PUPIL, 3, lineOf(3, "右", 5, {}), "no-folder-line-01", 'r');
    EXPECT_EQ(answer->status, 503);
    EXPECT_EQ(answer->get_header_value("Mojitan-Failure"), "72");
    EXPECT_FALSE(std::filesystem::exists(root / "r"));
}

} // namespace
} // namespace mojitan::server::testing
