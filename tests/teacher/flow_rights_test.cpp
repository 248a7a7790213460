// The teacher program on a share it may read but not write, as a teacher's account without
// write access meets it: POSIX rights and a child process that becomes nobody (root may write
// anywhere), so this test is Linux's only.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "tests/teacher/teacher_fixture.h"
#include "tests/teacher/teacher_run.h"

namespace mojitan::testing {
namespace {

TEST(TeacherFailures, AShareWithoutWriteAccessIsReportedWithItsCode) {
    ClassFolder share({{"右", 5}});
    share.writeRecord(7, "右", {2});
    std::filesystem::permissions(share.recordFolder(), std::filesystem::perms::owner_read |
                                                           std::filesystem::perms::owner_exec |
                                                           std::filesystem::perms::others_read |
                                                           std::filesystem::perms::others_exec);
    std::filesystem::permissions(share.recordFile(7), std::filesystem::perms::owner_read | std::filesystem::perms::others_read);
    std::filesystem::permissions(share.folder().path(), std::filesystem::perms::all);
    // Root may write anywhere: the program runs as nobody in a child process, as a teacher's
    // account without write access would.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        Script script;
        pickKanji(script, 100, 1).at(2000).key().at(3000).close();
        TeacherRun run(std::move(script));
        auto report = run.backend->pictureAt(1900);
        KeptPagesPrinter printer;
        ::testing::internal::CaptureStderr();
        const std::optional<int> status = run.run(printer);
        const std::string log = ::testing::internal::GetCapturedStderr();
        const bool reported = status == std::optional<int>(1) && log.find("failure 75 ") != std::string::npos &&
                              whiteInk(*report, 90, 180, 125, 197) > 10;
        if (!reported) std::fprintf(stderr, "%s", log.c_str());
        ::_exit(reported ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "no report of code 75 (3: could not become nobody)";
    EXPECT_EQ(share.recordBytes(7), std::string("\x40\x00\x00", 3) + "右"_sj);
    std::filesystem::permissions(share.recordFolder(), std::filesystem::perms::all);
}

} // namespace
} // namespace mojitan::testing
