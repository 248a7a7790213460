#pragma once
// The program folder both pupil benchmarks run in, apart from its lists: the set-up pictures
// and 一 from the bundled curriculum, and 試, whose first stroke stands on x = 300 (for the
// vertical rule), with drive A's folder.

#include <filesystem>
#include <fstream>

#include "shared/files/cp932.h"

namespace mojitan::testing {

inline void writeTrialFolder(const std::filesystem::path& data, const std::filesystem::path& fixture) {
    namespace fs = std::filesystem;
    fs::create_directories(fixture / "漢字データ");
    fs::create_directories(fixture / "drives" / "a");
    for (const char* f : {"pa1.bmp", "pa2.bmp"}) fs::copy_file(data / f, fixture / f);
    fs::copy_file(data / "漢字データ" / "一.txt", fixture / "漢字データ" / "一.txt");
    std::ofstream(fixture / "漢字データ" / "試.txt", std::ios::binary)
        << "300,150,300,350,*\r\n250,200,450,200,*\r\nz\r\n" << toCp932("試験") << "\r\n" << toCp932("しけん") << "\r\n";
}

} // namespace mojitan::testing
