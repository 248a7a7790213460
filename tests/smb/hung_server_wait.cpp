// Benchmark, not a test (run by hung_server_benchmark.sh): how long a save and a teacher's
// read wait on a share whose server has stopped answering, and the code each ends with.
//   hung_server_wait DRIVE_ROOT save|read|pass
// Drive Q of DRIVE_ROOT is the share; "pass" is the teacher's whole pass of 40 reads.

#include <chrono>
#include <cstdio>
#include <string>

#include "shared/files/failure.h"
#include "shared/files/paths.h"
#include "shared/records/result_record.h"
#include "teacher/mistake_aggregation.h"

int main(int argc, char** argv) {
    using namespace mojitan;
    if (argc != 3) {
        std::fprintf(stderr, "usage: hung_server_wait DRIVE_ROOT save|read|pass\n");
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
        } else {
            teacher::TeacherState state;
            state.driveLetter = "Q";
            teacher::runPass(state, [](int) {});
        }
    } catch (const Failure& failure) {
        code = failure.number();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s: %.1f s, code %d\n", what.c_str(), seconds, code);
    return 0;
}
