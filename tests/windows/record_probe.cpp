// What a pupil's PC does with its files on drive Q, one operation per run, for the tests of
// the class share that plant things on the server (tests/smb): the failure code is the exit
// status (0: done) and is printed.
//   record_probe save|read|log PC
#include <cstdio>
#include <cstring>
#include <string>

#include "shared/files/cp932.h"
#include "shared/files/failure.h"
#include "shared/records/result_log.h"
#include "shared/records/result_record.h"

int main(int argc, char** argv) {
    using namespace mojitan;
    if (argc != 3 || (std::strcmp(argv[1], "save") != 0 && std::strcmp(argv[1], "read") != 0 &&
                      std::strcmp(argv[1], "log") != 0)) {
        std::fprintf(stderr, "usage: record_probe save|read|log PC\n");
        return 2;
    }
    const std::string what = argv[1], pc = argv[2];
    try {
        if (what == "save") {
            ResultRecord record;
            record.setMistaken(1);
            record.setKanji(toCp932("右"));
            writeResultRecord("Q", pc, record);
        } else if (what == "read") {
            (void)readResultRecord("Q", pc);
        } else {
            LoggedTest test = LoggedTest::now();
            test.pc = std::stoi(pc);
            test.kanji = toCp932("右");
            test.strokeCount = 5;
            appendResultLog("Q", test);
        }
    } catch (const Failure& failure) {
        std::printf("%s %s: %d (%s)\n", what.c_str(), pc.c_str(), failure.number(), failure.what());
        return failure.number();
    }
    std::printf("%s %s: done\n", what.c_str(), pc.c_str());
    return 0;
}
