// The programs on a real SMB share: the teacher program, its drive Q on the teacher's mount,
// shows a result that a pupil's PC saved through the other mount while the table was up.
// Run by run_smb_tests.sh (the environment as for smb_records_test).

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "shared/files/cp932.h"
#include "shared/files/paths.h"
#include "shared/records/result_record.h"
#include "tests/teacher/teacher_fixture.h"
#include "tests/teacher/teacher_run.h"

namespace mojitan::testing {
namespace {

namespace fs = std::filesystem;

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) throw std::runtime_error(std::string(name) + " is not set; run run_smb_tests.sh");
    return value;
}

// Saves as another PC would: a process of its own, its drive Q on the pupils' mount.
void saveFromPupilPc(int pc, const std::string& kanjiUtf8, int wrongStroke) {
    pid_t child = ::fork();
    if (child == 0) {
        try {
            setDriveRoot(environment("MOJITAN_SMB_PUPIL_ROOT"));
            ResultRecord record;
            record.setMistaken(wrongStroke);
            record.setKanji(toCp932(kanjiUtf8));
            writeResultRecord("Q", std::to_string(pc), record);
            ::_exit(0);
        } catch (...) {
            ::_exit(1);
        }
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the pupil's save failed";
}

// Mark cell of PC n, stroke s, as the table draws it.
int markPixels(const Surface& s, int n, int stroke, Rgb colour) {
    return countColour(s, 13 + 18 * n, 551 - 20 * stroke, 29 + 18 * n, 569 - 20 * stroke, colour);
}
constexpr int MARK_CELL = 17 * 19;

TEST(SmbPrograms, TheTeachersTableShowsASaveMadeThroughTheOtherMount) {
    const fs::path server = fs::path(environment("MOJITAN_SMB_SERVER_FOLDER")) / "mjtn";
    fs::remove_all(server);  // the teacher's first refresh makes the folder on the share

    ClassFolder room({{"右", 5}}, false);
    const fs::path teachersDrive = room.folder().path() / "drives" / "q";
    fs::remove_all(teachersDrive);
    fs::create_directory_symlink(fs::path(environment("MOJITAN_SMB_TEACHER_ROOT")) / "q", teachersDrive);

    Script script;
    pickKanji(script, 100, 1).at(2000).moveTo(400, 300).click().at(3000).close();
    TeacherRun run(std::move(script));
    run.backend->at(1500, [] { saveFromPupilPc(7, "右", 2); });
    auto before = run.backend->pictureAt(1900), after = run.backend->pictureAt(2900);
    KeptPagesPrinter printer;
    EXPECT_EQ(run.run(printer), std::nullopt);

    const Rgb YELLOW = paletteColour(13);
    EXPECT_EQ(markPixels(*before, 7, 2, YELLOW), 0);
    EXPECT_EQ(markPixels(*after, 7, 2, YELLOW), MARK_CELL);
    after->writePng(snapshotPath("smb_teacher_table.png"));
    for (int pc = 1; pc <= 40; ++pc) EXPECT_TRUE(fs::exists(server / (std::to_string(pc) + ".dat"))) << pc;
}

} // namespace
} // namespace mojitan::testing
