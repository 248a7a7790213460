// build/bin/judging_simulation [tracings per case] [curriculum folder]: the curriculum-wide
// simulation of both judging rules with more tracings per case than the test holds (20 by
// default, build/data), its figures on standard output. A measurement, not a test.

#include <cstdio>
#include <cstdlib>

#include "tests/judging/curriculum_simulation.h"

int main(int argc, char** argv) {
    using namespace mojitan::pupil::testing;
    const int tracings = argc > 1 ? std::atoi(argv[1]) : 20;
    if (tracings < 1) {
        std::fprintf(stderr, "usage: judging_simulation [tracings per case, 1 or more] [curriculum folder]\n");
        return 2;
    }
    const std::filesystem::path folder = argc > 2 ? argv[2] : std::filesystem::path(MOJITAN_BINARY_DIR) / "data";
    std::fputs(report(simulate(loadCurriculum(folder), tracings)).c_str(), stdout);
}
