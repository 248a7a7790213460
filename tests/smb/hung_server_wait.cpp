// Benchmark, not a test (run by hung_server_benchmark.sh): how long a save and a teacher's
// read wait on a share whose server has stopped answering, and the code each ends with.
//   hung_server_wait DRIVE_ROOT save|read|pass|pass-terminated
// Drive Q of DRIVE_ROOT is the share; "pass" is the teacher's whole pass of 40 reads;
// "pass-terminated" the same pass with SIGTERM sent to the process 1 s into it, as a logout
// would: how long after the signal the pass ends, and how (closed: as the window closing).

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "shared/files/failure.h"
#include "shared/files/paths.h"
#include "shared/records/result_record.h"
#include "shared/screen/backends/termination_signals.h"
#include "shared/screen/screen.h"
#include "teacher/mistake_aggregation.h"

int main(int argc, char** argv) {
    using namespace mojitan;
    if (argc != 3) {
        std::fprintf(stderr, "usage: hung_server_wait DRIVE_ROOT save|read|pass|pass-terminated\n");
        return 2;
    }
    setDriveRoot(argv[1]);
    const std::string what = argv[2];
    const auto start = std::chrono::steady_clock::now();
    int code = 0;
    try {
        if (what == "save") {
            ResultRecord record;
            record.setMistaken(1);
            writeResultRecord("Q", "1", record);
        } else if (what == "read") {
            (void)readResultRecord("Q", "1");
        } else if (what == "pass") {
            teacher::TeacherState state;
            state.driveLetter = "Q";
            teacher::runPass(state, [](int) {});
        } else {
            TerminationSignals::install();
            std::thread([] {
                std::this_thread::sleep_for(std::chrono::seconds(1));
                ::kill(::getpid(), SIGTERM);
            }).detach();
            teacher::TeacherState state;
            state.driveLetter = "Q";
            try {
                teacher::runPass(state, [](int) {});
            } catch (const WindowClosed&) {
                const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                std::printf("%s: ended %.3f s after the signal, closed\n", what.c_str(), seconds - 1.0);
                return 0;
            }
        }
    } catch (const Failure& failure) {
        code = failure.number();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s: %.1f s, code %d\n", what.c_str(), seconds, code);
    return 0;
}
