// The programs on a real SMB share: the pupil program, its drive Q on the pupils' mount, saves
// a kanji in the test mode and the teacher program, its drive Q on the teacher's mount, shows
// it; and the teacher's table shows a save made through the other mount while it was up.
// Both programs run on scripted screens. Run by run_smb_tests.sh (the environment as for
// smb_records_test).

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "shared/files/cp932.h"
#include "shared/files/paths.h"
#include "shared/records/result_record.h"
#include "tests/pupil/pupil_session.h"
#include "tests/teacher/teacher_fixture.h"
#include "tests/smb/smb_share.h"
#include "tests/teacher/teacher_run.h"

namespace mojitan::testing {
namespace {

namespace fs = std::filesystem;

// Saves as another PC would: a process of its own, its drive Q on the pupils' mount.
void saveFromPupilPc(int pc, const std::string& kanjiUtf8, int wrongStroke) {
    pid_t child = ::fork();
    if (child == 0) {
        try {
            setDriveRoot(smbEnvironment("MOJITAN_SMB_PUPIL_ROOT"));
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
    const fs::path server = fs::path(smbEnvironment("MOJITAN_SMB_SERVER_FOLDER")) / "mjtn";
    fs::remove_all(server);  // the teacher's first refresh makes the folder on the share

    ClassFolder room({{"右", 5}}, false);
    const fs::path teachersDrive = room.folder().path() / "drives" / "q";
    fs::remove_all(teachersDrive);
    fs::create_directory_symlink(fs::path(smbEnvironment("MOJITAN_SMB_TEACHER_ROOT")) / "q", teachersDrive);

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

TEST(SmbPrograms, AKanjiThePupilProgramSavedShowsInTheTeacherProgram) {
    const fs::path server = fs::path(smbEnvironment("MOJITAN_SMB_SERVER_FOLDER")) / "mjtn";
    fs::remove_all(server);  // the pupil's first save makes the folder on the share
    const std::string right = "右"_sj;

    {  // PC 10 tests 右, stroke 3 released far from its end once.
        pupil::testing::ProgramFolder folder;
        folder.oneCategory("一字", {"右"});
        fs::create_directories(folder.path() / "drives");
        fs::create_directory_symlink(fs::path(smbEnvironment("MOJITAN_SMB_PUPIL_ROOT")) / "q", folder.path() / "drives" / "q");
        pupil::testing::PupilScript pupil;
        pupil.skipOpening().chooseManualTest().chooseDrive('Q').choosePc(10).chooseCategory(1);
        const KanjiStrokes strokes = pupil::testing::strokesOf("右");
        pupil.pickKanji(1).clickRead().traceStroke(strokes, 1).traceStroke(strokes, 2);
        const StrokePoint start3 = strokes.point(3, 1);
        const int x = pupil::testing::rounded(start3.x), y = pupil::testing::rounded(start3.y);
        pupil.drag(x, y, x + 150, y).traceAll(strokes, 3).after(1500).close();
        pupil::testing::PupilRun run(pupil, ScriptedOptions{.stepMicros = 1});
        ASSERT_EQ(run.run(), pupil::testing::Ending::WINDOW_CLOSED);
    }
    EXPECT_EQ(SmbShare{}.onServer("10.dat"), std::string({char(0x20), char(0), char(0), right[0], right[1]}));

    {  // The teacher picks 右 on drive Q: PC 10's column shows stroke 3.
        ClassFolder room({{"右", 5}}, false);
        const fs::path teachersDrive = room.folder().path() / "drives" / "q";
        fs::remove_all(teachersDrive);
        fs::create_directory_symlink(fs::path(smbEnvironment("MOJITAN_SMB_TEACHER_ROOT")) / "q", teachersDrive);
        Script script;
        pickKanji(script, 100, 1).at(1500).close();
        TeacherRun run(std::move(script));
        auto table = run.backend->pictureAt(1400);
        KeptPagesPrinter printer;
        EXPECT_EQ(run.run(printer), std::nullopt);
        const Rgb YELLOW = paletteColour(13);
        EXPECT_EQ(markPixels(*table, 10, 3, YELLOW), MARK_CELL);
        int otherMarks = 0;
        for (int pc = 1; pc <= 40; ++pc)
            for (int stroke = 1; stroke <= 5; ++stroke)
                if (pc != 10 || stroke != 3) otherMarks += markPixels(*table, pc, stroke, YELLOW);
        EXPECT_EQ(otherMarks, 0);
        table->writePng(snapshotPath("smb_pupil_to_teacher.png"));
    }
}

} // namespace
} // namespace mojitan::testing
