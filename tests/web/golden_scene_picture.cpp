// The golden scene (tests/screen_drawing/golden_scene.h) as the Linux build draws it, written
// as a PNG for the browser test that compares the web build's canvas with it.
//
//     golden_scene_picture OUTPUT.png

#include <cstdio>
#include <exception>
#include <filesystem>

#include "shared/screen/surface.h"
#include "tests/screen_drawing/golden_scene.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: golden_scene_picture OUTPUT.png\n");
        return 2;
    }
    try {
        static mojitan::Surface surface;
        mojitan::testing::drawGoldenScene(surface);
        std::filesystem::create_directories(std::filesystem::path(argv[1]).parent_path());
        surface.writePng(argv[1]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "golden_scene_picture: %s\n", error.what());
        return 1;
    }
    return 0;
}
