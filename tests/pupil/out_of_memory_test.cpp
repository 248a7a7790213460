// Running out of memory reaches the failure report with code 7, wherever it happens: while
// the pictures load (before the failure hook exists) and in the program's flow.

#include <gtest/gtest.h>

#include "shared/files/file_table.h"
#include "tests/pupil/pupil_session.h"
#include "tests/support/failing_allocation.h"

namespace mojitan::pupil::testing {
namespace {

const ScriptedOptions QUICK{.stepMicros = 1, .graceMicros = 60'000'000};

struct Reported {
    Ending ending;
    std::string log;
};

Reported runOutOfMemory(PupilScript& pupil, std::size_t atLeast, std::size_t below, const std::string& pictureName) {
    pupil.t = std::max(pupil.t, 2000.0);
    pupil.key();
    pupil.after(500).close();
    PupilRun run(pupil, QUICK);
    run.probe(1990, pictureName);  // the report, before the key
    ::testing::internal::CaptureStderr();
    mojitan::testing::failNextAllocation(atLeast, below);
    Reported reported{run.run(), ::testing::internal::GetCapturedStderr()};
    EXPECT_TRUE(mojitan::testing::allocationFailed());
    return reported;
}

TEST(OutOfMemory, IsReportedAsSevenAndTheProgramEndsAfterAKey) {
    struct Case {
        const char* where;
        std::size_t atLeast, below;
        const char* logged;
        const char* picture;
    };
    const Case cases[] = {
        // A picture's pixels: the pictures are hundreds of kilobytes, the screen's picture more than a megabyte.
        {"loading a picture", 100'000, 1'000'000, "pa1.bmp: failure 7", "out-of-memory-picture"},
        // The category list's first piece, read once the opening screen has been passed.
        {"reading the category list", TEXT_PIECE_BYTES, 2 * TEXT_PIECE_BYTES, "mojitan: failure 7", "out-of-memory-flow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        ProgramFolder folder;
        folder.oneCategory("一字", {"右"});
        PupilScript pupil;
        pupil.skipOpening().chooseAutoPractice();
        const Reported reported = runOutOfMemory(pupil, c.atLeast, c.below, c.picture);
        EXPECT_EQ(reported.ending, Ending::FAILURE_REPORTED);
        EXPECT_NE(reported.log.find(c.logged), std::string::npos) << reported.log;
    }
}

} // namespace
} // namespace mojitan::pupil::testing
