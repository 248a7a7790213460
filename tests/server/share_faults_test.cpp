// The class's folder on a share that fails: full, read-only, not mounted. Each save is told
// (507, 503 with the file layer's code) and nothing is left half written. A tmpfs of 256 KB is
// mounted on the class's folder for each test (root, as make test runs; skipped otherwise).

#include <sys/mount.h>

#include <fstream>
#include <functional>

#include "server_fixture.h"
#include "shared/files/drive_mounts.h"
#include "shared/records/result_log.h"

namespace mojitan::server::testing {
namespace {

using mojitan::testing::TempFolder;

class FailingShareTest : public ServerTest {
protected:
    std::filesystem::path mount = root / "q";
    bool mounted = false;

    void SetUp() override {
        ServerTest::SetUp();
        if (::geteuid() != 0 || ::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=256k,mode=0755") != 0)
            GTEST_SKIP() << "mounting a tmpfs needs root";
        mounted = true;
    }
    void TearDown() override {
        stop();
        if (mounted) ::umount2(mount.c_str(), MNT_DETACH);
        setMountTables("/etc/fstab", "/proc/self/mountinfo");
    }

    // A pupil's page: a save of PC 1 and of PC 2, a line of PC 1, the status.
    std::vector<std::function<httplib::Result()>> requestsOfAPage(const std::string& lineId) {
        return {[this] { return putRecord(Q_PUPIL, 1, recordOfMigi(0x08)); },
                [this] { return putRecord(Q_PUPIL, 2, recordOfMigi(0x08)); },
                [this, lineId] { return postLine(Q_PUPIL, 1, lineOf(1, "右", 5, {}), lineId); },
                [this] { return client().Get("/api/v1/classes/q/status", bearer(Q_PUPIL)); }};
    }

    // Fills the share to its last byte.
    void fill() {
        std::ofstream filler(mount / "filler", std::ios::binary);
        const std::string block(4096, 'f');
        for (int i = 0; i < 1000 && filler.write(block.data(), block.size()); ++i) filler.flush();
    }
};

TEST_F(FailingShareTest, AFullDiskIsToldAndNothingIsHalfWritten) {
    ASSERT_EQ(putRecord(Q_PUPIL, 1, recordOfMigi(0x80))->status, 204);
    const std::string firstLine = lineOf(1, "右", 5, {1});
    ASSERT_EQ(postLine(Q_PUPIL, 1, firstLine, "before-full-line-1")->status, 204);
    fill();

    // A PC without its file yet: there is no room for its record.
    auto answer = putRecord(Q_PUPIL, 2, recordOfMigi(0x40));
    EXPECT_EQ(answer->status, 507);
    EXPECT_EQ(answer->get_header_value("Mojitan-Failure"), "27");
    EXPECT_NE(TempFolder::read(recordFile('q', 2)).size(), 5u);  // no record, at most an empty file
    // A PC without its log yet: refused before anything of the line is written.
    const std::string line = lineOf(3, "一", 1, {});
    answer = postLine(Q_PUPIL, 3, line, "while-full-line-01");
    EXPECT_EQ(answer->status, 507);
    EXPECT_EQ(answer->get_header_value("Mojitan-Failure"), "27");
    EXPECT_EQ(TempFolder::read(logFile('q', 3)), "");
    // PC 1 keeps its record and its log as they were.
    EXPECT_EQ(TempFolder::read(recordFile('q', 1)), recordOfMigi(0x80));
    EXPECT_EQ(TempFolder::read(logFile('q', 1)), resultLogHeader() + firstLine);

    // Room again: the page's retry of the same line goes in once.
    std::filesystem::remove(mount / "filler");
    ASSERT_EQ(putRecord(Q_PUPIL, 2, recordOfMigi(0x40))->status, 204);
    ASSERT_EQ(postLine(Q_PUPIL, 3, line, "while-full-line-01")->status, 204);
    ASSERT_EQ(postLine(Q_PUPIL, 3, line, "while-full-line-01")->status, 204);
    EXPECT_EQ(TempFolder::read(logFile('q', 3)), resultLogHeader() + line);
}

TEST_F(FailingShareTest, ALineTheFullDiskTakesOnlyInPartIsTakenBackWhole) {
    ASSERT_EQ(postLine(Q_PUPIL, 4, lineOf(4, "右", 5, {}), "partial-first-line")->status, 204);
    // The log ends 10 bytes before the end of its page on the disk: the next line's start fits,
    // its rest needs a page the full disk does not have.
    const std::size_t size = std::filesystem::file_size(logFile('q', 4));
    std::ofstream(logFile('q', 4), std::ios::app | std::ios::binary) << std::string(4096 - 10 - size - 2, 'x') << "\r\n";
    const std::string before = TempFolder::read(logFile('q', 4));
    ASSERT_EQ(before.size(), 4086u);
    fill();
    const std::string line = lineOf(4, "森", 12, {2, 10}, 10);
    auto answer = postLine(Q_PUPIL, 4, line, "partial-second-line");
    EXPECT_EQ(answer->status, 507);
    EXPECT_EQ(answer->get_header_value("Mojitan-Failure"), "67");
    EXPECT_EQ(TempFolder::read(logFile('q', 4)), before) << "no half line left in the log";
    std::filesystem::remove(mount / "filler");
    ASSERT_EQ(postLine(Q_PUPIL, 4, line, "partial-second-line")->status, 204);
    EXPECT_EQ(TempFolder::read(logFile('q', 4)), before + line);
}

TEST_F(FailingShareTest, AReadOnlyShareIsToldAndKeepsItsFiles) {
    ASSERT_EQ(putRecord(Q_PUPIL, 1, recordOfMigi(0x80))->status, 204);
    ASSERT_EQ(::mount(nullptr, mount.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, "size=256k"), 0);
    for (const auto& ask : requestsOfAPage("read-only-line-01")) {
        const httplib::Result answer = ask();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 503);
        EXPECT_EQ(answer->get_header_value("Mojitan-Failure"), "75");
    }
    EXPECT_EQ(TempFolder::read(recordFile('q', 1)), recordOfMigi(0x80));
    // The teacher still reads the table.
    auto table = client().Get("/api/v1/classes/q/records", bearer(Q_TEACHER));
    ASSERT_EQ(table->status, 200);
    EXPECT_EQ(table->body.substr(0, 6), "\x05" + recordOfMigi(0x80));
}

TEST_F(FailingShareTest, AShareThatIsNotMountedTakesNoSave) {
    // /etc/fstab names the class's folder as a mount point; the share is not mounted there.
    ::umount2(mount.c_str(), MNT_DETACH);
    mounted = false;
    temp.write("fstab", "//server/class " + mount.string() + " cifs nofail 0 0\n");
    temp.write("mountinfo", "22 1 0:21 / / rw - ext4 /dev/sda1 rw\n");
    setMountTables(temp.path() / "fstab", temp.path() / "mountinfo");
    auto requests = requestsOfAPage("unmounted-line-001");
    requests.push_back([this] { return client().Get("/api/v1/classes/q/records", bearer(Q_TEACHER)); });
    for (const auto& ask : requests) {
        const httplib::Result answer = ask();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 503);
        EXPECT_EQ(answer->get_header_value("Mojitan-Failure"), "72");
    }
    EXPECT_TRUE(std::filesystem::is_empty(mount));  // nothing landed on the server's own disk
}

} // namespace
} // namespace mojitan::server::testing
