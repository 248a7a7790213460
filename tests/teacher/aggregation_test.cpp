// The aggregation pass over the class share: which records count, what they flag, how the
// pupils add up, and that reading never changes a pupil's file.

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <numeric>
#include <optional>

#include "shared/records/result_record.h"
#include "shared/files/utf8_path.h"
#include "teacher/mistake_aggregation.h"
#include "tests/support/failure_matchers.h"
#include "tests/teacher/teacher_fixture.h"

namespace mojitan::teacher {
namespace {

using testing::ClassFolder;

// What one pass saw of each PC.
struct PcSeen {
    bool noResult = false;
    std::vector<int> flagged;
};
// Filled while the pass runs. The tests look PCs up with at(), which throws for a PC the pass did
// not report, so a skipped column fails the test too.
struct PassSeen {
    std::map<int, PcSeen> pcs;
    Slots<int, STROKE_SLOTS> totals{};
};

// The pass shows one PC at a time through the same fields of the state, so the callback has to
// copy them before it returns. The totals are set to zero beforehand and copied once the pass has
// ended.
PassSeen runOnePass(TeacherState& state) {
    PassSeen seen;
    resetTotals(state);
    runPass(state, [&](int pc) {
        PcSeen& one = seen.pcs[pc];
        one.noResult = state.pcHasNoResult;
        for (int s = 1; s <= STROKE_SLOTS; ++s)
            if (state.pcMistakes[static_cast<std::size_t>(s)] == 1) one.flagged.push_back(s);
    });
    seen.totals = state.strokeTotals;
    return seen;
}

// The kanji goes in as CP932 because that is how a record's last two bytes hold it. countedStrokes
// keeps its default here, so a test that wants the limit of the stroke file calls
// countStrokesOfCurrentKanji itself.
TeacherState stateFor(const std::string& kanjiUtf8) {
    TeacherState state;
    state.driveLetter = std::string(1, testing::SHARE_DRIVE);
    state.currentKanji = toCp932(kanjiUtf8);
    return state;
}

TEST(RecordPath, IsTheDriveTheFolderAndThePcNumberWithoutBlankOrZeros) {
    TeacherState state;
    state.driveLetter = "A";
    EXPECT_EQ(recordPathFor(state, 1), "A:\\mjtn\\1.dat");
    EXPECT_EQ(recordPathFor(state, 40), "A:\\mjtn\\40.dat");
}

// One PC's file against the kanji 右 (0x89 0x45).
struct RecordCase {
    const char* name;
    std::optional<std::string> bytes;  // nothing: no file
    bool noResult;
    std::vector<int> flagged;
};

// The first three bytes are the mistake bits, highest bit first, and the next two the kanji. 0x80
// in the first byte is stroke 1, 0x40 in the second is 8 + 2 = stroke 10, and 0x01 in the third is
// stroke 24. Too few bytes or another kanji mean no result; bytes after the fifth are ignored.
TEST(Aggregation, EachKindOfFileCountsAsTheRecordItHolds) {
    const std::string migi = "右"_sj;
    const std::string hidari = "左"_sj;
    // Masks with zero bytes are built with an explicit length of 3, since a plain C string would
    // end at the first zero and the record would come out too short.
    const std::vector<RecordCase> cases = {
        {"no file", std::nullopt, true, {}},
        {"0 bytes", std::string(), true, {}},
        {"1 byte", std::string("\x80"), true, {}},
        {"4 bytes", std::string("\x80\x00\x00", 3) + migi[0], true, {}},
        {"another kanji with masks", std::string("\xFF\xFF\xFF") + hidari, true, {}},
        {"strokes 1 and 24", std::string("\x80\x00\x01", 3) + migi, false, {1, 24}},
        {"strokes 1 and 10", std::string("\x80\x40\x00", 3) + migi, false, {1, 10}},
        {"every bit", std::string("\xFF\xFF\xFF") + migi, false,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}},
        {"no mistakes", std::string("\x00\x00\x00", 3) + migi, false, {}},
        {"longer file", std::string("\x00\x20\x00", 3) + migi + "rest", false, {11}},
        {"kanji bytes swapped", std::string("\x80\x00\x00", 3) + migi[1] + migi[0], true, {}},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new share for each case, so that no record or created file is left over from the case
        // before.
        ClassFolder share({{"右", 5}});
        if (c.bytes) share.writeRecordBytes(7, *c.bytes);
        TeacherState state = stateFor("右");
        const PassSeen seen = runOnePass(state);
        EXPECT_EQ(seen.pcs.at(7).noResult, c.noResult);
        EXPECT_EQ(seen.pcs.at(7).flagged, c.flagged);
        // PC 7 is the one PC with a record here, so a stroke's total can be no more than 1.
        for (int s = 1; s <= STROKE_SLOTS; ++s) {
            const bool counted = std::find(c.flagged.begin(), c.flagged.end(), s) != c.flagged.end();
            EXPECT_EQ(seen.totals[static_cast<std::size_t>(s)], counted ? 1 : 0) << "stroke " << s;
        }
        // The other 39 files were created empty and hold no result.
        for (int pc = 1; pc <= PC_COUNT; ++pc) {
            if (pc == 7) continue;
            EXPECT_TRUE(seen.pcs.at(pc).noResult) << "PC " << pc;
            EXPECT_EQ(share.recordBytes(pc), "") << "PC " << pc;
        }
        // Reading leaves the pupil's file as it was (a missing one is created empty).
        EXPECT_EQ(share.recordBytes(7), c.bytes.value_or(""));
    }
}

// A forged record of every bit counts the strokes the kanji's stroke file gives; with no
// readable stroke file, every stroke a record holds, as before the kanji is known.
TEST(Aggregation, ARecordCountsOnlyTheStrokesOfTheKanjisStrokeFile) {
    struct Case {
        const char* name;
        std::optional<std::string> strokeFile;  // nothing: none
        int counted;
    };
    const std::vector<Case> cases{
        {"five strokes", testing::strokeDataFor(5), 5},
        {"one stroke", testing::strokeDataFor(1), 1},
        {"no stroke file", std::nullopt, 24},
        {"a stroke file that does not load", std::string("220,124,abc,*\r\n"), 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClassFolder share({{"右", 5}});
        if (c.strokeFile)
            share.folder().write("漢字データ/右.txt", *c.strokeFile);
        else
            std::filesystem::remove(pathFromUtf8("漢字データ/右.txt"));
        share.writeRecordBytes(7, std::string("\xFF\xFF\xFF") + "右"_sj);
        TeacherState state = stateFor("右");
        // Has to come after the stroke file is in place and before the pass, which drops the
        // strokes above this count.
        countStrokesOfCurrentKanji(state);
        EXPECT_EQ(state.countedStrokes, c.counted);
        ::testing::internal::CaptureStderr();
        // Only the pass runs under the capture, so the text examined below is what the pass itself
        // wrote to stderr.
        const PassSeen seen = runOnePass(state);
        const std::string log = ::testing::internal::GetCapturedStderr();
        std::vector<int> counted;
        for (int s = 1; s <= c.counted; ++s) counted.push_back(s);
        EXPECT_EQ(seen.pcs.at(7).flagged, counted);
        for (int s = 1; s <= STROKE_SLOTS; ++s) EXPECT_EQ(seen.totals[static_cast<std::size_t>(s)], s <= c.counted ? 1 : 0);
        // Compares two truths, so it checks both ways: with 5 strokes counted, bits 6 to 24 are
        // too many and the log must name PC 7; with all 24 counted nothing is dropped and it must
        // not.
        EXPECT_EQ(log.find("PC 7") != std::string::npos, c.counted < 24) << log;
    }
}

TEST(Aggregation, AShareWithoutTheFolderGetsItAndFortyEmptyFiles) {
    ClassFolder share({{"右", 5}}, /*withRecordFolder=*/false);
    ASSERT_FALSE(std::filesystem::exists(share.recordFolder()));
    TeacherState state = stateFor("右");
    const PassSeen seen = runOnePass(state);
    for (int pc = 1; pc <= PC_COUNT; ++pc) {
        EXPECT_TRUE(seen.pcs.at(pc).noResult) << "PC " << pc;
        ASSERT_TRUE(std::filesystem::is_regular_file(share.recordFile(pc))) << "PC " << pc;
        EXPECT_EQ(std::filesystem::file_size(share.recordFile(pc)), 0u);
    }
    // An exact count, so a helper or temporary file left beside the 40 records would fail here.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(share.recordFolder()), {}), PC_COUNT);
    for (int s = 1; s <= STROKE_SLOTS; ++s) EXPECT_EQ(seen.totals[static_cast<std::size_t>(s)], 0);
}

TEST(Aggregation, TotalsCountPupilsAndStartFromZeroInEveryPass) {
    ClassFolder share({{"右", 5}});
    // Odd PCs miss strokes 1 and 3, even ones stroke 1 alone: 40 pupils on stroke 1 and 20 on
    // stroke 3.
    for (int pc = 1; pc <= PC_COUNT; ++pc) share.writeRecord(pc, "右", pc % 2 ? std::vector<int>{1, 3} : std::vector<int>{1});
    TeacherState state = stateFor("右");
    const PassSeen first = runOnePass(state);
    EXPECT_EQ(first.totals[1], 40);
    EXPECT_EQ(first.totals[2], 0);
    EXPECT_EQ(first.totals[3], 20);
    EXPECT_EQ(first.totals[25], 0);
    // Runs on the same state; totals carried over from the first pass would show 80 for stroke 1.
    const PassSeen second = runOnePass(state);
    EXPECT_EQ(second.totals, first.totals);
    for (int pc = 1; pc <= PC_COUNT; ++pc) EXPECT_EQ(second.pcs.at(pc).flagged, first.pcs.at(pc).flagged);
}

TEST(Aggregation, AMissingDriveGoesToTheFailureHandler) {
    ClassFolder share({{"右", 5}});
    TeacherState state = stateFor("右");
    state.driveLetter = "K";  // no folder for K
    EXPECT_FAILURE(runOnePass(state), FailureCode::DRIVE_NOT_READY);
}

TEST(Aggregation, ColumnsComeInPcOrderUpToAReadThatFails) {
    ClassFolder share({{"右", 5}});
    // Neighbouring PCs get different strokes (PC 23 stroke 24, PC 24 stroke 1, PC 25 stroke 2), so
    // a column shown with its neighbour's record is noticed.
    for (int pc = 1; pc <= PC_COUNT; ++pc) share.writeRecord(pc, "右", {pc % 24 + 1});
    std::filesystem::remove(share.recordFile(30));
    std::filesystem::create_directories(share.recordFile(30));  // a folder where 30.dat should be
    TeacherState state = stateFor("右");
    std::vector<int> shown;
    try {
        runPass(state, [&](int pc) {
            // Each column with its own PC's record, though the reads run side by side.
            EXPECT_EQ(state.pcMistakes[static_cast<std::size_t>(pc % 24 + 1)], 1) << "PC " << pc;
            shown.push_back(pc);
        });
        ADD_FAILURE() << "the pass went on past PC 30";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.code(), FailureCode::ACCESS_DENIED);
    }
    // PCs 1 to 29. Later files may already have been read when PC 30 fails, but their columns must
    // not be shown.
    std::vector<int> before(29);
    std::iota(before.begin(), before.end(), 1);
    EXPECT_EQ(shown, before);
}

// Runs an operation as another account (root only): its failure code, 0 when it succeeds.
int codeAs(uid_t uid, gid_t gid, mode_t umaskBits, const std::function<void()>& operation) {
    const pid_t child = ::fork();
    if (child == 0) {
        const gid_t groups[] = {gid};
        // The user id goes last: once it is changed, the process may no longer set its groups.
        if (::setgroups(1, groups) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(255);
        ::umask(umaskBits);
        try {
            operation();
            ::_exit(0);
        } catch (const Failure& failure) {
            ::_exit(failure.number());
        }
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Aggregation, FilesMadeInAGroupFolderStayWritableForTheGroup) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as the teacher's and a pupil's accounts";
    constexpr gid_t CLASS_GROUP = 61500;
    constexpr uid_t TEACHER = 61501, PUPIL = 61502;
    ClassFolder share({{"右", 5}}, /*withRecordFolder=*/false);
    const std::filesystem::path drive = share.recordFolder().parent_path();
    ASSERT_EQ(::chown(drive.c_str(), 0, CLASS_GROUP), 0);
    // The leading 2 is the set-group-ID bit: what is created inside takes the folder's group and
    // new subfolders inherit the bit.
    ASSERT_EQ(::chmod(drive.c_str(), 02770), 0);  // the administrator's group folder

    // The teacher's first refresh, with the usual umask, makes mjtn and the 40 files.
    EXPECT_EQ(codeAs(TEACHER, CLASS_GROUP, 022, [] {
                  TeacherState state = stateFor("右");
                  runOnePass(state);
              }),
              0);
    struct stat folder {};
    ASSERT_EQ(::stat(share.recordFolder().c_str(), &folder), 0);
    // A umask of 022 alone would leave the folder without group write, so these bits show that the
    // pass granted it.
    EXPECT_EQ(folder.st_mode & 02070, 02070u);
    for (int pc = 1; pc <= PC_COUNT; ++pc) {
        struct stat file {};
        ASSERT_EQ(::stat(share.recordFile(pc).c_str(), &file), 0);
        EXPECT_EQ(file.st_mode & 0060, 0060u) << "PC " << pc;
        EXPECT_EQ(file.st_gid, CLASS_GROUP) << "PC " << pc;
    }
    // Another account of the group saves into the teacher's file.
    ResultRecord record;
    record.setMistaken(4);
    record.setKanji("右"_sj);
    // The pupil's account does not own 7.dat and gets at it through the group's write permission.
    EXPECT_EQ(codeAs(PUPIL, CLASS_GROUP, 022, [&] { writeResultRecord("Q", "7", record); }), 0);
    EXPECT_EQ(share.recordBytes(7), record.bytes());

    // A folder that is not shared with its group: files keep what the umask gives.
    ASSERT_EQ(::chmod(drive.c_str(), 0755), 0);
    // Removed so that the next pass makes the folder and files anew under the changed mode. That
    // pass runs as root, which owns the drive folder, now writable for its owner alone.
    std::filesystem::remove_all(share.recordFolder());
    EXPECT_EQ(codeAs(0, 0, 022, [] {
                  TeacherState state = stateFor("右");
                  runOnePass(state);
              }),
              0);
    struct stat plain {};
    ASSERT_EQ(::stat(share.recordFile(1).c_str(), &plain), 0);
    // 0666 less the umask 022 gives 0644: no group write is added here.
    EXPECT_EQ(plain.st_mode & 0777, 0644u);
}

} // namespace
} // namespace mojitan::teacher
