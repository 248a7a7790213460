// A class at work on one shared folder: pupil processes saving results with
// writeResultRecord (one per PC, a few more into the same PCs' files) while a teacher process
// runs aggregation passes over PCs 1–40 with readResultRecord, without pause. Every record a
// pass takes must be one that some save wrote into that file; every save must succeed.
//
//   classroom_simulation --root DIR [--teacher-root DIR] [--savers 40] [--saves 1000]
//                        [--same-file 3] [--min-passes 1] [--pcs 40] [--reader record|one-read]
//
// DIR is a drive root whose folder "q" is the class folder (on a share: a link to the mount);
// savers 1 … N save into PCs 1 … N and the --same-file ones into PCs 1, 2 … again; a pass
// reads PCs 1 … --pcs. The teacher may use a second root, as a second PC mounts the same share. --reader one-read
// reads each file once, as a reader without the agreement check would (for comparison).
// Every PC's file holds a record before the savers start. Prints the counts and rates; exits 1 when a record no save wrote was read, a save failed
// or the teacher could not run.

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "shared/files/failure.h"
#include "shared/files/file_table.h"
#include "shared/files/paths.h"
#include "shared/records/result_record.h"

namespace {

using namespace mojitan;
using Clock = std::chrono::steady_clock;

constexpr int PCS = 40;
constexpr const char* DRIVE = "Q";

struct Settings {
    std::filesystem::path root, teacherRoot;
    int savers = PCS, saves = 1000, sameFile = 3, minPasses = 1;
    int pcs = PCS;  // PCs 1 … pcs read in every pass
    bool oneRead = false;
};

// The PC a saver writes into: savers 0–39 have PCs 1–40; the extra ones share PCs 1, 2, 3 …
int pcOfSaver(int saver, int savers) { return saver < savers ? saver + 1 : (saver - savers) % std::max(savers, 1) + 1; }

std::uint64_t splitMix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Save k of a saver: random masks and a random two-byte CP932 kanji (lead 0x88–0x9F).
ResultRecord recordOf(int saver, int k) {
    std::uint64_t r = splitMix((static_cast<std::uint64_t>(saver) << 32) | static_cast<std::uint32_t>(k));
    ResultRecord record;
    record.masks = {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(r >> 8), static_cast<std::uint8_t>(r >> 16)};
    unsigned trail = 0x40 + static_cast<unsigned>((r >> 32) % 0xBC);
    if (trail >= 0x7F) ++trail;
    record.kanji = {static_cast<char>(0x88 + (r >> 40) % 0x18), static_cast<char>(trail)};
    return record;
}

// What every PC's file holds before the savers start: the class has saved once already.
ResultRecord initialRecordOf(int pc) { return recordOf(1 << 20, pc); }

std::uint64_t keyOf(const std::string& fiveBytes) {
    std::uint64_t key = 0;
    for (unsigned char c : fiveBytes) key = (key << 8) | c;
    return key;
}

struct SaverReport {
    int saver = 0, failed = 0, firstCode = 0;
};

struct TeacherReport {
    long long passes = 0, reads = 0, results = 0, noResult = 0, torn = 0, failures = 0, folderCreated = 0;
    int firstCode = 0;
    double seconds = 0, medianPassMs = 0, p95PassMs = 0, worstPassMs = 0;
    char firstTorn[64] = {};
};

void writeAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t put = ::write(fd, p, size);
        if (put <= 0) return;
        p += put;
        size -= static_cast<size_t>(put);
    }
}

bool readAll(int fd, void* data, size_t size) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
        ssize_t got = ::read(fd, p, size);
        if (got <= 0) return false;
        p += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

void waitForGo(int goFd) {
    char c;
    while (::read(goFd, &c, 1) < 0 && errno == EINTR) {
    }
}

[[noreturn]] void runSaver(const Settings& settings, int saver, int goFd, int reportFd) {
    setDriveRoot(settings.root);
    waitForGo(goFd);
    SaverReport report{saver, 0, 0};
    const std::string pc = std::to_string(pcOfSaver(saver, settings.savers));
    for (int k = 0; k < settings.saves; ++k) {
        try {
            writeResultRecord(DRIVE, pc, recordOf(saver, k));
        } catch (const Failure& failure) {
            if (report.failed++ == 0) {
                report.firstCode = failure.number();
                std::fprintf(stderr, "saver %d, save %d: failure %d: %s\n", saver, k, failure.number(), failure.what());
            }
        }
    }
    writeAll(reportFd, &report, sizeof report);
    ::_exit(0);
}

// One PC's record the way the teacher reads it; the folder is created when missing, as the
// teacher does.
std::optional<std::string> readPc(const Settings& settings, int pc, TeacherReport& report) {
    const std::string number = std::to_string(pc);
    for (int attempt = 0;; ++attempt) {
        try {
            if (!settings.oneRead) {
                auto record = readResultRecord(DRIVE, number);
                if (!record) return std::nullopt;
                return record->bytes();
            }
            openRecordFile(RESULT_FILE_NUMBER, resultFilePath(DRIVE, number), RESULT_RECORD_LENGTH);
            std::optional<std::string> bytes;
            try {
                bytes = readRecord(RESULT_FILE_NUMBER, 1);
            } catch (const Failure& failure) {
                if (failure.code() != FailureCode::READ_PAST_END) throw;
            }
            closeAllFiles();
            return bytes;
        } catch (const Failure& failure) {
            closeAllFiles();
            if (failure.code() == FailureCode::NOT_FOUND && attempt == 0) {
                try {
                    createFolder(resultFolderPath(DRIVE));
                    ++report.folderCreated;
                } catch (const Failure& again) {
                    if (again.code() != FailureCode::ALREADY_EXISTS) throw;
                }
                continue;
            }
            throw;
        }
    }
}

[[noreturn]] void runTeacher(const Settings& settings, int goFd, int stopFd, int reportFd) {
    setDriveRoot(settings.teacherRoot);
    std::vector<std::unordered_set<std::uint64_t>> written(PCS + 1);
    for (int pc = 1; pc <= settings.pcs; ++pc) written[static_cast<size_t>(pc)].insert(keyOf(initialRecordOf(pc).bytes()));
    for (int saver = 0; saver < settings.savers + settings.sameFile; ++saver)
        for (int k = 0; k < settings.saves; ++k) written[static_cast<size_t>(pcOfSaver(saver, settings.savers))].insert(keyOf(recordOf(saver, k).bytes()));
    waitForGo(goFd);

    TeacherReport report;
    std::vector<double> passMs;
    const auto start = Clock::now();
    for (;;) {
        pollfd stop{stopFd, POLLIN, 0};
        bool stopped = ::poll(&stop, 1, 0) > 0;
        if (stopped && report.passes >= settings.minPasses) break;
        const auto passStart = Clock::now();
        for (int pc = 1; pc <= settings.pcs; ++pc) {
            ++report.reads;
            std::optional<std::string> bytes;
            try {
                bytes = readPc(settings, pc, report);
            } catch (const Failure& failure) {
                if (report.failures++ == 0) {
                    report.firstCode = failure.number();
                    std::fprintf(stderr, "teacher, PC %d: failure %d: %s\n", pc, failure.number(), failure.what());
                }
                continue;
            }
            if (!bytes) {
                ++report.noResult;
                continue;
            }
            ++report.results;
            if (!written[static_cast<size_t>(pc)].contains(keyOf(*bytes))) {
                if (report.torn++ == 0) {
                    int at = std::snprintf(report.firstTorn, sizeof report.firstTorn, "PC %d:", pc);
                    for (unsigned char c : *bytes)
                        at += std::snprintf(report.firstTorn + at, sizeof report.firstTorn - static_cast<size_t>(at), " %02X", c);
                }
            }
        }
        passMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - passStart).count());
        ++report.passes;
    }
    report.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::sort(passMs.begin(), passMs.end());
    if (!passMs.empty()) {
        report.medianPassMs = passMs[passMs.size() / 2];
        report.p95PassMs = passMs[std::min(passMs.size() - 1, passMs.size() * 95 / 100)];
        report.worstPassMs = passMs.back();
    }
    writeAll(reportFd, &report, sizeof report);
    ::_exit(0);
}

Settings parse(int argc, char** argv) {
    Settings settings;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string name = argv[i], value = argv[i + 1];
        if (name == "--root") settings.root = std::filesystem::absolute(value);
        else if (name == "--teacher-root") settings.teacherRoot = std::filesystem::absolute(value);
        else if (name == "--savers") settings.savers = std::atoi(value.c_str());
        else if (name == "--saves") settings.saves = std::atoi(value.c_str());
        else if (name == "--same-file") settings.sameFile = std::atoi(value.c_str());
        else if (name == "--min-passes") settings.minPasses = std::atoi(value.c_str());
        else if (name == "--pcs") settings.pcs = std::atoi(value.c_str());
        else if (name == "--reader") settings.oneRead = value == "one-read";
        else {
            std::fprintf(stderr, "unknown option %s\n", name.c_str());
            std::exit(2);
        }
    }
    if (settings.root.empty()) {
        std::fprintf(stderr, "usage: classroom_simulation --root DIR [--teacher-root DIR] [--savers N] [--saves N] "
                             "[--same-file N] [--min-passes N] [--pcs N] [--reader record|one-read]\n");
        std::exit(2);
    }
    if (settings.teacherRoot.empty()) settings.teacherRoot = settings.root;
    settings.pcs = std::clamp(settings.pcs, 1, PCS);
    settings.savers = std::clamp(settings.savers, 0, settings.pcs);
    if (settings.savers == 0) settings.sameFile = 0;
    return settings;
}

} // namespace

int main(int argc, char** argv) {
    const Settings settings = parse(argc, argv);
    int go[2], stop[2], reports[2], teacherReport[2];
    if (::pipe(go) != 0 || ::pipe(stop) != 0 || ::pipe(reports) != 0 || ::pipe(teacherReport) != 0) return 2;

    setDriveRoot(settings.root);
    for (int pc = 1; pc <= settings.pcs; ++pc) writeResultRecord(DRIVE, std::to_string(pc), initialRecordOf(pc));

    const int processes = settings.savers + settings.sameFile;
    std::vector<pid_t> savers;
    for (int saver = 0; saver < processes; ++saver) {
        pid_t child = ::fork();
        if (child == 0) {
            for (int end : {go[1], stop[0], stop[1], reports[0], teacherReport[0], teacherReport[1]}) ::close(end);
            runSaver(settings, saver, go[0], reports[1]);
        }
        savers.push_back(child);
    }
    pid_t teacher = ::fork();
    if (teacher == 0) {
        for (int end : {go[1], stop[1], reports[0], reports[1], teacherReport[0]}) ::close(end);
        runTeacher(settings, go[0], stop[0], teacherReport[1]);
    }
    ::close(go[0]);
    ::close(reports[1]);
    ::close(teacherReport[1]);
    ::close(stop[0]);

    const auto start = Clock::now();
    ::close(go[1]);  // everyone starts together
    int failedSaves = 0, firstSaveCode = 0, reported = 0;
    SaverReport report;
    while (readAll(reports[0], &report, sizeof report)) {
        ++reported;
        if (report.failed > 0 && failedSaves == 0) firstSaveCode = report.firstCode;
        failedSaves += report.failed;
    }
    for (pid_t saver : savers) ::waitpid(saver, nullptr, 0);
    const double saveSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    writeAll(stop[1], "x", 1);

    TeacherReport teacherResult;
    bool teacherRan = readAll(teacherReport[0], &teacherResult, sizeof teacherResult);
    ::waitpid(teacher, nullptr, 0);

    const long long totalSaves = static_cast<long long>(processes) * settings.saves;
    std::printf("reader=%s savers=%d saves_each=%d same_file=%d\n", settings.oneRead ? "one-read" : "record",
                settings.savers, settings.saves, settings.sameFile);
    std::printf("saves=%lld failed_saves=%d%s saving_seconds=%.2f saves_per_second=%.0f\n", totalSaves, failedSaves,
                failedSaves ? (" (first code " + std::to_string(firstSaveCode) + ")").c_str() : "", saveSeconds,
                saveSeconds > 0 ? static_cast<double>(totalSaves) / saveSeconds : 0.0);
    std::printf("passes=%lld passes_per_second=%.1f pass_ms_median=%.2f pass_ms_p95=%.2f pass_ms_worst=%.2f\n",
                teacherResult.passes, teacherResult.seconds > 0 ? static_cast<double>(teacherResult.passes) / teacherResult.seconds : 0.0,
                teacherResult.medianPassMs, teacherResult.p95PassMs, teacherResult.worstPassMs);
    std::printf("reads=%lld results=%lld no_result=%lld teacher_failures=%lld folder_created=%lld torn=%lld%s%s\n",
                teacherResult.reads, teacherResult.results, teacherResult.noResult, teacherResult.failures,
                teacherResult.folderCreated, teacherResult.torn, teacherResult.torn ? " first: " : "",
                teacherResult.firstTorn);
    const bool ok = teacherRan && reported == processes && failedSaves == 0 && teacherResult.torn == 0 &&
                    teacherResult.failures == 0 && teacherResult.passes > 0;
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}
