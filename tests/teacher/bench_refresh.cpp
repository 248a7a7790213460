// Benchmark, not a test (run bin/teacher_bench_refresh by hand): what one refresh of the
// mistake table costs the teacher, and how reading the records grows with the number of
// files, on a local disk and on tmpfs.
//   BM_Refresh/<fs>        the main loop's refresh: clear, the table frame, 40 opens + reads +
//                          closes side by side with each column drawn in PC order as its read
//                          is in, the totals
//   BM_RefreshInTurn/<fs>  the same with the 40 reads one after another, each column drawn
//                          after its read (how a refresh went before the reads were side by
//                          side), for comparison in the same run
//   BM_ReadRecords/<fs>/N  N records read as a pass reads them (open, two 5-byte reads,
//                          close), nothing drawn (N = 40 … 400: 40 files on each of 1–10 drives)
//   BM_PrintedPage         the printout's page rendered to PDF (no printer)
// fs 0 = local disk (/var/tmp), 1 = tmpfs (/dev/shm), 2 = the folder TEACHER_BENCH_SHARE names
// (a mounted class share, e.g. from shared/tools/smb-share.sh; only when it is set).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "pages/printed_page.h"
#include "shared/files/cp932.h"
#include "shared/files/file_table.h"
#include "shared/files/paths.h"
#include "shared/records/result_record.h"
#include "shared/screen/backends/scripted_backend.h"
#include "shared/screen/typeface.h"
#include "teacher/mistake_aggregation.h"
#include "teacher/mistake_table_view.h"
#include "teacher/teacher_program.h"

namespace mojitan {
namespace {

std::filesystem::path folderOf(int fs) {
    if (fs == 2) return std::getenv("TEACHER_BENCH_SHARE");
    return fs == 0 ? "/var/tmp" : "/dev/shm";
}

const char* labelOf(int fs) { return fs == 0 ? "local disk" : fs == 1 ? "tmpfs" : "share"; }

// A drive root with `files` record files, every other one a result for 右: 40 PC files on
// drive Q, and for more files 40 more on each following letter (R, S, …), as a teacher with
// several classes' shares would read them. On the mounted share (fs 2) drive Q is the share
// itself, linked from a local root, so the path walk on the share is the real one: mjtn\<pc>.dat.
class Share {
public:
    static constexpr int MAX_FILES = 10 * teacher::PC_COUNT;  // drives Q … Z

    Share(int fs, int files) {
        std::random_device random;
        const std::string name = "mojitan-bench-" + std::to_string(random());
        if (fs == 2) {
            root_ = std::filesystem::temp_directory_path() / name;
            std::filesystem::create_directories(root_);
            std::filesystem::create_directory_symlink(folderOf(fs), root_ / "q");
            onShare_ = folderOf(fs) / "mjtn";
        } else {
            root_ = folderOf(fs) / name;
        }
        for (int i = 0; i < files; ++i) {
            const int pc = i % teacher::PC_COUNT + 1;
            const std::filesystem::path folder = root_ / std::string(1, char('q' + i / teacher::PC_COUNT)) / "mjtn";
            std::filesystem::create_directories(folder);
            ResultRecord record;
            if (pc % 3 == 0) record.setMistaken(pc % 24 + 1);
            record.setKanji(pc % 2 ? "右"_sj : "左"_sj);
            std::ofstream(folder / (std::to_string(pc) + ".dat"), std::ios::binary) << record.bytes();
        }
        setDriveRoot(root_);
    }
    ~Share() {
        std::error_code ignored;
        if (!onShare_.empty()) std::filesystem::remove_all(onShare_, ignored);
        std::filesystem::remove_all(root_, ignored);
    }

private:
    std::filesystem::path root_, onShare_;
};

void BM_Refresh(benchmark::State& state) {
    Share share(static_cast<int>(state.range(0)), teacher::PC_COUNT);
    ScriptedScreen run;
    run.screen.openWindow("Mojitan　先生用"_sj);
    teacher::TeacherState teacherState;
    teacherState.driveLetter = "Q";
    teacherState.currentKanji = "右"_sj;
    for (auto _ : state) {
        teacher::resetForNextPass(run.screen, teacherState);
        teacher::showMistakeTable(run.screen, teacherState);
    }
    state.SetLabel(labelOf(static_cast<int>(state.range(0))));
}
void BM_RefreshInTurn(benchmark::State& state) {
    Share share(static_cast<int>(state.range(0)), teacher::PC_COUNT);
    ScriptedScreen run;
    run.screen.openWindow("Mojitan　先生用"_sj);
    teacher::TeacherState teacherState;
    teacherState.driveLetter = "Q";
    teacherState.currentKanji = "右"_sj;
    for (auto _ : state) {
        teacher::resetForNextPass(run.screen, teacherState);
        teacher::drawTableFrame(run.screen, teacherState);
        for (int pc = 1; pc <= teacher::PC_COUNT; ++pc) {
            teacher::readPcRecord(teacherState, pc);
            if (teacher::recordIsForCurrentKanji(teacherState))
                teacher::decodePcMistakes(teacherState);
            else
                teacherState.pcHasNoResult = true;
            teacher::drawPcColumn(run.screen, teacherState, pc);
            teacher::resetPc(teacherState);
        }
        teacher::drawStrokeTotals(run.screen, teacherState);
    }
    state.SetLabel(labelOf(static_cast<int>(state.range(0))));
}

void filesystems(benchmark::internal::Benchmark* b) {
    for (int fs = 0; fs <= (std::getenv("TEACHER_BENCH_SHARE") ? 2 : 1); ++fs) b->Arg(fs);
}
void filesystemsAndCounts(benchmark::internal::Benchmark* b) {
    for (int fs = 0; fs <= 1; ++fs)
        for (int files : {40, 120, 200, 400}) b->Args({fs, files});
    if (std::getenv("TEACHER_BENCH_SHARE")) b->Args({2, 40});
}
BENCHMARK(BM_Refresh)->Apply(filesystems)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshInTurn)->Apply(filesystems)->Unit(benchmark::kMillisecond);

void BM_ReadRecords(benchmark::State& state) {
    const int files = static_cast<int>(state.range(1));
    Share share(static_cast<int>(state.range(0)), files);
    teacher::TeacherState teacherState;
    teacherState.driveLetter = "Q";
    teacherState.currentKanji = "右"_sj;
    for (auto _ : state) {
        for (int i = 0; i < files; ++i) {
            teacherState.driveLetter = std::string(1, char('Q' + i / teacher::PC_COUNT));
            teacher::readPcRecord(teacherState, i % teacher::PC_COUNT + 1);
            benchmark::DoNotOptimize(teacherState.kanjiField);
        }
    }
    state.SetItemsProcessed(state.iterations() * files);
    state.SetLabel(labelOf(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_ReadRecords)->Apply(filesystemsAndCounts)->Unit(benchmark::kMicrosecond);

void BM_PrintedPage(benchmark::State& state) {
    std::vector<std::string> lines(3);
    lines.push_back("まちがえやすい筆順調べ　漢字｢右｣  横軸：画数　　縦軸：名簿番号"_sj);
    lines.push_back("     1  2  3  4  5  6  7  8  9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25");
    lines.push_back(std::string(78, '-'));
    for (int pc = 1; pc <= 40; ++pc)
        lines.push_back((pc < 10 ? " " : "") + std::to_string(pc) + "番 O  X  O  O  O"_sj + std::string(60, ' '));
    lines.push_back(std::string(78, '-'));
    lines.push_back("画数 1  2  3  4  5  6  7  8  9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25"_sj);
    lines.push_back(std::string(78, '-'));
    lines.push_back("間違えた人の合計人数"_sj);
    lines.push_back("合計 0 40  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0 "_sj);
    const Typeface& typeface = Typeface::programTypeface();
    for (auto _ : state) benchmark::DoNotOptimize(pages::renderPagePdf(lines, typeface.filePath(), typeface.faceIndex()));
}
BENCHMARK(BM_PrintedPage)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace mojitan

BENCHMARK_MAIN();
